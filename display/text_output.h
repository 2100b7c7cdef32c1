// Text screen output: cells written straight into video memory, cursor and speaker.
#ifndef KESTA_DISPLAY_TEXT_OUTPUT_H
#define KESTA_DISPLAY_TEXT_OUTPUT_H

#include <stdint.h>

#include "display/screen_image.h"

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

// Copies the 2000 cells of image to the screen. The cursor stays.
void show_screen_image(const ScreenCell* image);

// Blanks every cell (32 in attribute 7) and puts the cursor at row 1, column 1.
void clear_screen();

// Switch the text cursor off and on, keeping its shape and position.
void hide_cursor();
void show_cursor();

// One beep through the console's teletype output.
void beep();

#endif
