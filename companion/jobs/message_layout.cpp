// Laying the messages file out into screens.
#include "companion/jobs/message_layout.h"

namespace {

enum : uint8_t { Cr = 0x0D, Lf = 0x0A, Tab = 0x09, TabWidth = 8 };

void next_row(MessageScreen& screen) {
    screen.Column = 0;
    if (++screen.Row >= MessageRows) screen.Full = true;
}

// Puts one glyph; false when the screen is full.
bool put_glyph(MessageScreen& screen, uint8_t byte) {
    if (screen.Full) return false;
    screen.Cells[screen.Row][screen.Column] = byte;
    if (byte != ' ') screen.AnyText = true;
    screen.Wrapped = false;
    if (++screen.Column == MessageColumns) {
        next_row(screen);
        screen.Wrapped = true;
    }
    return true;
}

}  // namespace

void message_screen_begin(MessageScreen& screen) {
    for (auto& row : screen.Cells) {
        for (uint8_t& cell : row) cell = ' ';
    }
    screen.Row = screen.Column = 0;
    screen.PendingCr = screen.Wrapped = screen.Full = screen.AnyText = false;
}

bool message_screen_add(MessageScreen& screen, uint8_t byte) {
    if (screen.Full) return false;
    if (screen.PendingCr) {
        if (byte == Lf) {
            screen.PendingCr = false;
            return message_screen_add(screen, byte);
        }
        // The CR was a glyph after all; it may fill the screen, and then this
        // byte waits for the next one.
        screen.PendingCr = false;
        put_glyph(screen, Cr);
        if (screen.Full) return false;
    }
    if (byte == Cr) {
        screen.PendingCr = true;
        return true;
    }
    if (byte == Lf) {
        if (screen.Wrapped) screen.Wrapped = false;
        else next_row(screen);
        return true;
    }
    if (byte == Tab) {
        do put_glyph(screen, ' ');
        while (!screen.Full && screen.Column % TabWidth != 0 && !screen.Wrapped);
        return true;
    }
    return put_glyph(screen, byte);
}

void message_screen_end(MessageScreen& screen) {
    if (screen.PendingCr) {
        screen.PendingCr = false;
        put_glyph(screen, Cr);
    }
}
