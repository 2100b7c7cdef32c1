// How one PC text cell is drawn on a terminal: its glyph outside UTF-8 and its colours.
#ifndef KESTA_TERMINAL_CELL_STYLE_H
#define KESTA_TERMINAL_CELL_STYLE_H

#include <stdint.h>

// A glyph in a locale that is not UTF-8: a printable ASCII character, or a
// symbol of the terminal's line-drawing set named by its terminfo letter
// ('q' horizontal line, 'x' vertical line, 'l' upper left corner, ...).
struct FallbackGlyph {
    bool LineDrawing;
    char Letter;  // ASCII 20h..7Eh, or the line-drawing letter
};

FallbackGlyph fallback_glyph(uint8_t character);

// What the terminal offers for colour.
struct TerminalColours {
    int Colours;      // 0 (none), 8, 16 or more
    bool HasBlink;
    bool HasBold;
    bool HasUnderline;
    bool HasReverse;
};

// The drawing of one attribute byte. Colours are curses colour numbers.
struct CellStyle {
    int16_t Foreground;  // -1 without colours
    int16_t Background;
    bool Bold;
    bool Blink;
    bool Underline;
    bool Reverse;
    bool Hidden;  // the glyph cannot be seen (same colour as its ground): draw a blank
};

CellStyle style_for_attribute(uint8_t attribute, const TerminalColours& terminal);

// Curses colour number of PC colour 0..7 (PC order blue, green, cyan, red, magenta,
// brown, grey against curses' red, green, yellow, blue, magenta, cyan, white).
int16_t curses_colour(uint8_t pc_colour);

#endif
