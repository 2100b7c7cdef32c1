// Decoding a packed screen with the menu's own decoder.
#include "tools/vx/screen_source.h"

void unpack_screen(const uint8_t* packed, DesignedScreen& screen) {
    ScreenCell cells[ScreenCells] = {};
    decode_screen_image(packed, cells);
    for (int i = 0; i < ScreenCells; ++i) {
        screen.characters[i] = cell_character(cells[i]);
        screen.attributes[i] = cell_attribute(cells[i]);
    }
}
