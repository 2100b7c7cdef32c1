// The wait behind the time-of-day call.
#ifndef KESTA_TERMINAL_TERMINAL_WAIT_H
#define KESTA_TERMINAL_TERMINAL_WAIT_H

// The second of the last time-of-day answer, -1 before the first.
extern int terminal_last_second;

// Updates the terminal, then returns when a key or a click waits, or when the
// second differs from terminal_last_second.
void terminal_wait_for_tick();

#endif
