// The main loop's own operations: input polling, the clock and paging.
#ifndef KESTA_CORE_MAIN_LOOP_H
#define KESTA_CORE_MAIN_LOOP_H

// Reads at most one key into KeyCode and ScanCode (0 for none) and the mouse
// press counters into LeftPresses and RightPresses. Never waits. The first
// call chooses the keyboard services and tests for the mouse driver.
void poll_input();

// MouseRow and MouseColumn from the pointer position, 1-based.
void read_mouse_position();

// Hour, Minute and Second from DOS, Hour in its 12-hour form with AmPm.
void read_time();

// The clock (always 11 cells) and the date on row 23, in attribute 7.
void show_clock_and_date();

// Scan codes 77 and 75.
void next_page();
void previous_page();

#endif
