// How the bytes of the messages file fall into the lines of one screen: the
// part of the messages job without a console, so that it can be fuzzed.
#ifndef KESTA_COMPANION_JOBS_MESSAGE_LAYOUT_H
#define KESTA_COMPANION_JOBS_MESSAGE_LAYOUT_H

#include <stdint.h>

#include "core/pc_console.h"  // ScreenColumns

enum : int16_t {
    MessageRows = 23,      // rows 2..24; row 1 is the title, row 25 the hint
    MessageColumns = ScreenColumns,
};

// One screen being filled. LF ends a line and a CR right before it is dropped;
// a tab moves to the next multiple of 8; a line longer than 80 wraps. Every
// other byte, controls included, stays a glyph.
struct MessageScreen {
    uint8_t Cells[MessageRows][MessageColumns];  // blanks where nothing was put
    int16_t Row, Column;   // where the next byte goes
    bool PendingCr;        // a CR waits to see whether an LF follows
    bool Wrapped;          // the line just wrapped: an LF right after it adds no empty line
    bool Full;             // every row is done; further bytes belong to the next screen
    bool AnyText;          // a byte other than a blank was put
};

void message_screen_begin(MessageScreen& screen);

// Takes one byte into the screen. Returns false, taking nothing, when the
// screen is full: that byte begins the next screen.
bool message_screen_add(MessageScreen& screen, uint8_t byte);

// The file ended: a CR still waiting becomes a glyph.
void message_screen_end(MessageScreen& screen);

#endif
