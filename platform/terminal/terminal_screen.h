// The terminal behind the PC console: its 80 x 25 cells, the cursor, and the
// screen the menu puts on the terminal and gives back.
#ifndef KESTA_TERMINAL_TERMINAL_SCREEN_H
#define KESTA_TERMINAL_TERMINAL_SCREEN_H

#include <stdint.h>

#include "platform/terminal/terminal.h"


// Reads the terminal's description and prepares the menu's modes and the bytes
// that give the terminal back, without drawing anything yet. On failure ends
// the program with a line that says why (tty_fail).
void terminal_screen_open();

// Brings the terminal up to date with the cells and the cursor; the first call
// puts the menu's screen on the terminal.
void terminal_update();

// Around a child: the terminal in its normal modes on the same screen buffer,
// and back; the first update afterwards measures the terminal again (the child
// may have seen it resized) and redraws every cell.
void terminal_before_child();
void terminal_after_child();

// A stopped child continues: the menu's screen buffer again, drawn as the child
// first had it, and no change of the terminal's modes, so that nothing typed
// meanwhile is read in modes that are not the child's.
void terminal_child_screen_again();

// The terminal's size changed: the next update measures it and redraws.
void terminal_note_resize();

// Gives the terminal back as it was found: normal modes, echo, cursor visible,
// mouse reporting off, the user's own screen. Safe to call twice.
void terminal_close();

// Sounds the terminal's bell once the screen is up to date.
void terminal_beep();

// The whole screen was cleared to blanks of attribute: the terminal clears at
// once, so that whatever else was on it goes, and the next update redraws.
void terminal_clear_now(uint8_t attribute);

#endif
