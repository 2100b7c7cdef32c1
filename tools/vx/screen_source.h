// A designed screen: its readable source, its canonical packed form and its preview.
#ifndef KESTA_TOOLS_SCREEN_SOURCE_H
#define KESTA_TOOLS_SCREEN_SOURCE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "core/display/screen_image.h"
#include "tools/common/source_lines.h"

// The two planes of a screen, cells 1..2000 in row-major order at 0..1999.
struct DesignedScreen {
    uint8_t characters[ScreenCells];
    uint8_t attributes[ScreenCells];
};

// The canonical run-length code of one plane, encoded by itself. With
// cell_costs (count elements, added to), each cell gets the bytes it costs:
// a literal its own, a run those of its first repeated cell.
std::vector<uint8_t> encode_plane(const uint8_t* plane, int count, int* cell_costs = nullptr);

// What each row of a screen costs in its encoding, row 1 first.
struct RowCost {
    int row = 0;
    int characters = 0;
    int colours = 0;
};
std::vector<RowCost> row_costs(const DesignedScreen& screen);

// Both planes, character plane first, without padding.
std::vector<uint8_t> encode_screen(const DesignedScreen& screen);

// Parses a source. A layer is 25 rows, or one line "NAME = VALUE" when it is
// uniform. A UTF-8 byte-order mark at the start is skipped. On failure
// returns false and error says why, at which line and, where it is known,
// which column.
bool parse_screen_source(const std::string& text, DesignedScreen& screen, SourceError& error);

// The source of screen, in the layout parse_screen_source reads.
std::string format_screen_source(const DesignedScreen& screen);

// True when data looks like a screen source (a comment or a layer name
// followed by a row), not a packed screen.
bool looks_like_screen_source(const std::string& data);

struct PreviewOptions {
    bool colour = true;  // SGR colour codes; without them, glyphs alone
    bool mono = false;   // every cell in attribute 7, as the menu's "/mo"
    bool areas = false;  // the menu's titles, clock, date and status line over
                         // the design, the buttons underlined, and a legend
    bool utf8 = true;    // glyphs in UTF-8, else an ASCII stand-in
};

// The screen for a terminal: 25 lines of glyphs, with SGR codes of our own
// when options.colour; no byte of the screen is ever sent as a control.
std::string render_preview(const DesignedScreen& screen, const PreviewOptions& options);

// What the menu paints over a background, in its colours (mono: "/mo").
void paint_menu_areas(DesignedScreen& screen, bool mono);
std::string menu_areas_legend(bool mono);

// A valid source to start a design from: a frame, the menu's areas marked,
// one foreground and one background colour as fill lines.
std::string new_screen_source();

// The screen in its colours for an ANSI terminal: 25 lines of glyphs with SGR
// colour codes of our own; no byte of the screen is ever sent as a control.
// With mono every cell is shown in attribute 7, as the menu's monochrome scheme.
std::string render_screen(const DesignedScreen& screen, bool mono);

// Decodes the first PackedScreenBytes bytes of packed with the menu's decoder.
// Cells that a damaged encoding never reaches stay blank in attribute 0.
void unpack_screen(const uint8_t* packed, DesignedScreen& screen);

#endif
