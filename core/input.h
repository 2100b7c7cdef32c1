// Keyboard and mouse input of one pass, read without waiting.
#ifndef KESTA_CORE_INPUT_H
#define KESTA_CORE_INPUT_H

// Reads at most one key into KeyCode and ScanCode (0 for none) and the mouse
// press counters into LeftPresses and RightPresses. Never waits. The first
// call chooses the keyboard services and tests for the mouse driver.
void poll_input();

// MouseRow and MouseColumn from the pointer position, 1-based.
void read_mouse_position();

#endif
