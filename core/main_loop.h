// The main loop: entering the menu, one pass at a time, and paging.
#ifndef KESTA_CORE_MAIN_LOOP_H
#define KESTA_CORE_MAIN_LOOP_H

// Loads page 1, paints background and menu, shows the mouse pointer.
void enter_menu();

// One pass of the main loop: time, idle timer, input, clicks, dispatch, cursor,
// clock and date, and the exit sequence after "x".
void run_pass();

// enter_menu, then run_pass forever.
[[noreturn]] void main_loop();

// The right and left arrow keys (and the page button).
void next_page();
void previous_page();

#endif
