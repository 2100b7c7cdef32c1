// The menu's entry points: start-up, the main loop pass by pass, and the ways out.
#ifndef KESTA_CORE_MENU_H
#define KESTA_CORE_MENU_H

#include <stdint.h>

// Fills MenuState from the command tail, the home drive and directory, the
// companion's presence, "Screen.VX" and the mouse driver. Draws nothing.
void start_up();

// Loads page 1, paints background and menu, shows the mouse pointer.
void enter_menu();

// One pass of the main loop: time, idle timer, input, clicks, dispatch, cursor,
// clock and date, and the exit sequence after "x".
void run_pass();

// enter_menu, then run_pass forever.
[[noreturn]] void main_loop();

// start_up, then main_loop: what each platform's program entry runs.
[[noreturn]] void run_menu();

// Ends the process with exit code 0 (the command "x").
[[noreturn]] void end_program();

// Ends the process with exit code 1 after a data file could not be opened or
// read: when the menu was painted, hides the pointer, clears the screen and shows
// the cursor; then one line on the error stream names the file and the reason
// taken from DosError (for -1: "holds fewer than <expected_bytes> bytes").
[[noreturn]] void end_program_failed(const uint8_t* file_name, int16_t name_length,
                                     int16_t expected_bytes);

// Decimal text of value: no leading blank, no leading zeros, "-" before a
// negative value. out needs room for 6 bytes; returns the length.
int16_t format_number(int16_t value, uint8_t* out);

#endif
