// The terminal behind the PC console: its 80 x 25 cells, the cursor, and the
// screen the menu puts on the terminal and gives back.
#ifndef KESTA_TERMINAL_TERMINAL_SCREEN_H
#define KESTA_TERMINAL_TERMINAL_SCREEN_H

#include <stddef.h>
#include <stdint.h>

#include "core/pc_console.h"  // the PC's text screen that the terminal shows: ScreenColumns...

// The console's state. Cells are the PC's video memory; Shown is what the
// terminal displays, so an update sends only the cells that differ.
struct TerminalScreen {
    uint16_t Cells[ScreenCells];  // character low byte, attribute high byte
    uint16_t Shown[ScreenCells];  // what the terminal holds; meaningless while RedrawAll
    bool RedrawAll;               // the terminal's contents are unknown (start, child, resize)
    uint8_t CursorRow, CursorColumn;  // 0-based, page 0
    uint16_t CursorShape;         // int 10h form; bit 5 of the high byte hides it
    bool Started;                 // the menu's screen is on the terminal (alternate buffer)
    bool Utf8;                    // the locale's character set is UTF-8
    bool HasMouse;                // the terminal reports mouse events
    int16_t PointerLevel;         // int 33h show/hide counter: shown at 0, hidden below
    // Where row 1, column 1 of the PC's screen sits on the terminal (0-based):
    // a larger terminal shows the 80 x 25 cells in its middle. Mouse positions
    // are the terminal's, less these.
    int16_t OriginRow, OriginColumn;
    bool TooSmall;                // the terminal cannot show 80 x 25: a note says so instead
    // The child about to run is the companion: it gets the menu's screen as it
    // is, cells in their colours and the cursor as the menu has it (hidden), as
    // on a PC, where video memory passes from one program to the next. Other
    // children get it in the terminal's own colours with the cursor shown.
    bool ChildKeepsScreen;
};

extern TerminalScreen terminal;

// The name that starts the lines the terminal layer writes to the error stream
// ("kesta" unless the program says otherwise before terminal_open).
extern const char* terminal_program_name;

// Reads the terminal's description and prepares the menu's modes, without
// drawing anything yet. On failure writes why to the error stream and exits 1.
void terminal_open();

// Brings the terminal up to date with the cells and the cursor; the first call
// puts the menu's screen on the terminal.
void terminal_update();

// Around a child: the terminal in its normal modes on the same screen buffer
// (drawn as ChildKeepsScreen says), and back; the first update afterwards
// measures the terminal again (the child may have seen it resized) and redraws
// every cell.
void terminal_before_child();
void terminal_after_child();

// The terminal was given back behind the menu's back (a suspend, a stop and a
// continue): takes it again in the menu's modes; the next update measures it
// and redraws all.
void terminal_resume();

// A stopped child continues: the menu's screen buffer again, drawn as the child
// first had it, and no change of the terminal's modes, so that nothing typed
// meanwhile is read in modes that are not the child's.
void terminal_child_screen_again();

// The terminal's size changed: the next update measures it and redraws.
void terminal_note_resize();

// Gives the terminal back as it was found: normal modes, echo, cursor visible,
// mouse reporting off, the user's own screen. Safe to call twice.
void terminal_close();

// Gives the terminal back from a signal handler: only async-signal-safe calls,
// with bytes prepared while the screen came up. While a child has the terminal
// (a stop that the menu follows) the child's own modes stay for its continue;
// otherwise every mode a program may have left goes back to normal too.
void terminal_restore_from_signal();

// The same for good, at the menu's end by a signal once its children are gone:
// every mode a program may have left back to normal, whoever had the terminal.
void terminal_end_from_signal();

// Sounds the terminal's bell once the screen is up to date.
void terminal_beep();

// The whole screen was cleared to blanks of attribute: the terminal clears at
// once, so that whatever else was on it goes, and the next update redraws.
void terminal_clear_now(uint8_t attribute);

// Writes all of the bytes to standard output, retrying after interruptions.
void terminal_write(const char* bytes, size_t length);

#endif
