// The packed background image ("Screen.VX") and its decoder.
#ifndef KESTA_DISPLAY_SCREEN_IMAGE_H
#define KESTA_DISPLAY_SCREEN_IMAGE_H

#include <stdint.h>

#include "core/pc_console.h"

// One text cell as a 16-bit value: character in the low byte, attribute in the
// high byte -- the layout of a cell in PC text video memory.
using ScreenCell = uint16_t;

// A ScreenImage holds ScreenCells cells (core/pc_console.h) in row-major order.
enum : int16_t {
    PackedScreenBytes = 548,  // the part of "Screen.VX" that is read and decoded
};

inline ScreenCell make_cell(uint8_t character, uint8_t attribute) {
    return static_cast<ScreenCell>(character | (attribute << 8));
}
inline uint8_t cell_character(ScreenCell cell) { return static_cast<uint8_t>(cell & 0xFF); }
inline uint8_t cell_attribute(ScreenCell cell) { return static_cast<uint8_t>(cell >> 8); }

// The look of the console that the menu finds at start, keeps while it runs
// and gives back at the end: the cursor shape (first scan line high, as int 10h
// 03h reads it; bit 5 of it hides the cursor) and whether attribute bit 7 blinks.
struct ConsoleLook {
    uint16_t CursorShape;
    bool Blink;
};

// Decodes the two run-length planes of source (exactly PackedScreenBytes bytes,
// never read beyond) into image (ScreenCells cells, never written beyond). The
// same source always gives the same image, damaged or not.
void decode_screen_image(const uint8_t* source, ScreenCell* image);

#endif
