// Text screen output: cells written straight into video memory, cursor and speaker.
#ifndef KESTA_DISPLAY_TEXT_OUTPUT_H
#define KESTA_DISPLAY_TEXT_OUTPUT_H

#include <stdint.h>

#include "core/display/screen_image.h"

// PC text attributes of the colours the menu uses, each on black.
enum : uint8_t {
    LightGrey = 7,
    LightCyan = 11,
    LightMagenta = 13,
    Yellow = 14,
    White = 15,
    PlainAttribute = LightGrey,  // clock, date, banner, cleared screen
};

// Writes the bytes of text, uninterpreted, into consecutive cells from (row,
// column) on, counted from 1, in attribute; a text past column 80 goes on in the
// next row. Cells past the end of the screen are dropped. The cursor stays.
void print_at(int16_t row, int16_t column, uint8_t attribute, const uint8_t* text, int16_t length);

// Copies the 2000 cells of image to the top 25 rows of the screen; in a mode
// of more rows (80 x 50) the rows below are blanked (32 in attribute 7), so
// that nothing a program wrote there stays under the menu. The cursor stays.
void show_screen_image(const ScreenCell* image);

// Blanks every cell of every row the mode has (32 in attribute 7) and puts the
// cursor at row 1, column 1. terminfo's <term.h> defines clear_screen as a
// macro for its capability; the declaration is kept out of its reach so that a
// terminal file may include both headers.
#pragma push_macro("clear_screen")
#undef clear_screen
void clear_screen();
#pragma pop_macro("clear_screen")

// The cursor shape of the active page and the blink state, as they are now.
ConsoleLook read_console_look();

// Sets the blink state of look (only when it differs) and its cursor shape,
// exactly as given.
void set_console_look(const ConsoleLook& look);

// Sets the cursor's scan lines of look and its blink state, and keeps the
// cursor hidden or shown as it is now: the menu's look while it runs.
void keep_console_look(const ConsoleLook& look);

// Switch the text cursor off and on, keeping its shape and position.
void hide_cursor();
void show_cursor();

// One beep through the console's teletype output.
void beep();

#endif
