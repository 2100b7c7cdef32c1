// A designed screen: its readable source, its canonical packed form and its preview.
#ifndef KESTA_TOOLS_SCREEN_SOURCE_H
#define KESTA_TOOLS_SCREEN_SOURCE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "display/screen_image.h"

// The two planes of a screen, cells 1..2000 in row-major order at 0..1999.
struct DesignedScreen {
    uint8_t characters[ScreenCells];
    uint8_t attributes[ScreenCells];
};

// The canonical run-length code of one plane, encoded by itself.
std::vector<uint8_t> encode_plane(const uint8_t* plane, int count);

// Both planes, character plane first, without padding.
std::vector<uint8_t> encode_screen(const DesignedScreen& screen);

// Parses a source. On failure returns false and error reads "line N: reason".
bool parse_screen_source(const std::string& text, DesignedScreen& screen, std::string& error);

// The source of screen, in the layout parse_screen_source reads.
std::string format_screen_source(const DesignedScreen& screen);

// The screen in its colours for an ANSI terminal: 25 lines of glyphs with SGR
// colour codes of our own; no byte of the screen is ever sent as a control.
// With mono every cell is shown in attribute 7, as the menu's monochrome scheme.
std::string render_screen(const DesignedScreen& screen, bool mono);

// Decodes the first PackedScreenBytes bytes of packed with the menu's decoder.
// Cells that a damaged encoding never reaches stay blank in attribute 0.
void unpack_screen(const uint8_t* packed, DesignedScreen& screen);

#endif
