// The terminal behind the PC console: 80 x 25 cells, the keyboard and mouse, and the modes around children.
#ifndef KESTA_TERMINAL_TERMINAL_SCREEN_H
#define KESTA_TERMINAL_TERMINAL_SCREEN_H

#include <signal.h>
#include <stdint.h>

#include "platform/terminal/key_decoder.h"

enum : int {
    KeyQueueSize = 32,
    InputBufferSize = 512,
};

struct QueuedKey {
    uint8_t Character;
    uint8_t Scan;
};

// The console's state. Cells are the PC's video memory; Shown is what the
// terminal displays, so an update sends only the cells that differ.
struct TerminalScreen {
    uint16_t Cells[2000];         // character low byte, attribute high byte
    uint16_t Shown[2000];         // what the terminal holds; meaningless while RedrawAll
    bool RedrawAll;               // the terminal's contents are unknown (start, child, resize)
    uint8_t CursorRow, CursorColumn;  // 0-based, page 0
    uint16_t CursorShape;         // int 10h form; bit 5 of the high byte hides it
    bool Started;                 // the menu's screen is on the terminal (alternate buffer)
    bool Utf8;                    // the locale's character set is UTF-8
    bool HasMouse;                // the terminal reports mouse events
    int16_t PointerLevel;         // int 33h show/hide counter: shown at 0, hidden below
    DecoderOptions Decoder;
    uint8_t Input[InputBufferSize];  // bytes read and not yet decoded
    int InputCount;
    int64_t InputArrived;         // monotonic ms of the last read that brought bytes
    QueuedKey Keys[KeyQueueSize]; // decoded keys, oldest first
    int KeyCount;
    uint16_t LeftPresses, RightPresses;  // since the last int 33h function 5 call
    int16_t MouseColumn, MouseRow;       // 1-based cell of the last mouse event
    int LastSecond;               // second of the last time-of-day answer, -1 before
};

extern TerminalScreen terminal;

// Saves the terminal's modes, puts it in raw mode and sets up curses, without
// drawing anything yet. On failure writes why to the error stream and exits 1.
void terminal_open();

// Brings the terminal up to date with the cells and the cursor.
void terminal_update();

// Reads what the terminal sent, without waiting, into keys and mouse counters.
void terminal_poll_input();

// The pass's one wait: updates the terminal, then returns when a key or a click
// waits, or when the second differs from LastSecond.
void terminal_wait_for_tick();

// Around a child: the terminal in its normal modes on the same screen buffer, and
// back; the first update afterwards redraws every cell.
void terminal_before_child();
void terminal_after_child();

// The child that runs now, 0 when none: a signal that ends the menu ends it too,
// so that nothing is left running on a terminal that is being given back.
extern volatile sig_atomic_t terminal_child;

// Gives the terminal back as it was found: normal modes, echo, cursor visible,
// mouse reporting off, the user's own screen. Safe to call twice.
void terminal_close();

#endif
