// The companion's three jobs, each on the console that console_start set up.
#ifndef KESTA_COMPANION_JOBS_JOBS_H
#define KESTA_COMPANION_JOBS_JOBS_H

#include <stdint.h>

// Keeps a box with the time moving over a dark screen until a key or a click.
void run_screen_saver_job();

// Shows "MESSAGES.TXT" of the current directory one screen at a time, or a line
// that there are none; returns on a key after the last screen (Esc at once).
void show_messages_job();

// The page editor for the function key scan_code on page (1..999): F1 help, F2
// edit an entry, F3 swap two, F4 clear one. Returns the exit status: 0 when
// the page was saved or left as it was, 1 when it could not be read or written;
// then reason (ReasonBytes) holds why, as "3: access denied".
enum : int16_t { ReasonBytes = 64 };
int16_t write_data_job(int16_t page, int16_t scan_code, uint8_t* reason, int16_t* reason_length);

#endif
