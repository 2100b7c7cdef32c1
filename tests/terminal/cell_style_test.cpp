// Glyphs and colours: what each of the 256 bytes and the PC attributes become on a terminal.
#include <gtest/gtest.h>

#include <string.h>

#include "platform/terminal/cell_style.h"

namespace {

TEST(Glyphs, OutsideUtf8EveryByteIsAPrintableAsciiLetter) {
    for (int b = 0; b < 256; ++b) {
        FallbackGlyph fallback = fallback_glyph(static_cast<uint8_t>(b));
        EXPECT_GE(fallback.Letter, 0x20) << "byte " << b;
        EXPECT_LE(fallback.Letter, 0x7E) << "byte " << b;
    }
}

TEST(Glyphs, OutsideUtf8LinesUseTheLineDrawingSetAndTheRestAscii) {
    struct { uint8_t Byte; bool LineDrawing; char Letter; } cases[] = {
        {'A', false, 'A'}, {0x00, false, ' '}, {0x10, false, '>'}, {0x82, false, 'e'},
        {0xB3, true, 'x'}, {0xBA, true, 'x'}, {0xC4, true, 'q'}, {0xCD, true, 'q'},
        {0xDA, true, 'l'}, {0xC9, true, 'l'}, {0xBF, true, 'k'}, {0xBC, true, 'j'},
        {0xC0, true, 'm'}, {0xC5, true, 'n'}, {0xCE, true, 'n'}, {0xC3, true, 't'},
        {0xB4, true, 'u'}, {0xC2, true, 'w'}, {0xC1, true, 'v'}, {0xB0, false, ':'},
        {0xB1, false, '%'}, {0xB2, false, '#'}, {0xDB, false, '#'}, {0xDC, false, '_'},
        {0xDD, false, '['}, {0xDE, false, ']'}, {0xDF, false, '"'}, {0xF8, false, 'o'},
        {0xFE, false, '*'}, {0xFF, false, ' '},
    };
    for (auto c : cases) {
        FallbackGlyph g = fallback_glyph(c.Byte);
        EXPECT_EQ(g.LineDrawing, c.LineDrawing) << "byte " << int(c.Byte);
        EXPECT_EQ(g.Letter, c.Letter) << "byte " << int(c.Byte);
    }
    // Only the lines and corners use the alternate set: its other letters are
    // not translated by every terminal.
    const char* known = "jklmnqtuvwx";
    for (int b = 0; b < 256; ++b) {
        FallbackGlyph g = fallback_glyph(static_cast<uint8_t>(b));
        if (g.LineDrawing) {
            EXPECT_NE(strchr(known, g.Letter), nullptr) << "byte " << b;
        }
    }
}

const TerminalColours Colour256{256, true, true, true, true};
const TerminalColours Colour8{8, false, true, true, true};
const TerminalColours NoColour{0, true, true, true, true};

TEST(Colours, PcOrderMapsOntoCursesOrder) {
    // PC: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey.
    // curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
    const int16_t expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (uint8_t pc = 0; pc < 8; ++pc) EXPECT_EQ(curses_colour(pc), expected[pc]) << int(pc);
}

TEST(Colours, EveryAttributeHasExplicitColours) {
    struct { uint8_t Attribute; int16_t Fg16, Bg16; int16_t Fg8; bool Bold8; } cases[] = {
        {0x07, 7, 0, 7, false},    // light grey on black: never the terminal's default
        {0x00, 0, 0, 0, false},    // black on black
        {0x0B, 14, 0, 6, true},    // light cyan
        {0x0D, 13, 0, 5, true},    // light magenta
        {0x0E, 11, 0, 3, true},    // yellow is bright brown
        {0x0F, 15, 0, 7, true},    // white
        {0x1F, 15, 4, 7, true},    // white on blue
        {0x4E, 11, 1, 3, true},    // yellow on red
        {0x70, 0, 7, 0, false},    // black on grey
        {0x08, 8, 0, 0, true},     // dark grey
    };
    for (auto c : cases) {
        CellStyle wide = style_for_attribute(c.Attribute, Colour256);
        EXPECT_EQ(wide.Foreground, c.Fg16) << "attribute " << int(c.Attribute);
        EXPECT_EQ(wide.Background, c.Bg16) << "attribute " << int(c.Attribute);
        EXPECT_FALSE(wide.Bold);
        CellStyle narrow = style_for_attribute(c.Attribute, Colour8);
        EXPECT_EQ(narrow.Foreground, c.Fg8) << "attribute " << int(c.Attribute);
        EXPECT_EQ(narrow.Background, c.Bg16) << "attribute " << int(c.Attribute);
        EXPECT_EQ(narrow.Bold, c.Bold8) << "attribute " << int(c.Attribute);
    }
}

TEST(Colours, BitSevenBlinksOnlyWhereTheTerminalCan) {
    EXPECT_TRUE(style_for_attribute(0x8E, Colour256).Blink);
    EXPECT_EQ(style_for_attribute(0x8E, Colour256).Background, 0);
    EXPECT_FALSE(style_for_attribute(0x8E, Colour8).Blink);
    EXPECT_FALSE(style_for_attribute(0x0E, Colour256).Blink);
}

TEST(Colours, WithoutColoursAttributesBecomeBoldUnderlineAndReverse) {
    struct { uint8_t Attribute; bool Bold, Underline, Reverse, Hidden; } cases[] = {
        {0x07, false, false, false, false},
        {0x0F, true, false, false, false},
        {0x0E, true, false, false, false},
        {0x01, false, true, false, false},
        {0x09, true, true, false, false},
        {0x70, false, false, true, false},
        {0x00, false, false, false, true},
        {0x77, false, false, true, true},
    };
    for (auto c : cases) {
        CellStyle s = style_for_attribute(c.Attribute, NoColour);
        EXPECT_EQ(s.Foreground, -1);
        EXPECT_EQ(s.Bold, c.Bold) << "attribute " << int(c.Attribute);
        EXPECT_EQ(s.Underline, c.Underline) << "attribute " << int(c.Attribute);
        EXPECT_EQ(s.Reverse, c.Reverse) << "attribute " << int(c.Attribute);
        EXPECT_EQ(s.Hidden, c.Hidden) << "attribute " << int(c.Attribute);
    }
    TerminalColours bare{0, false, false, false, false};
    CellStyle s = style_for_attribute(0x7F, bare);
    EXPECT_FALSE(s.Bold || s.Underline || s.Reverse || s.Blink);
}

}  // namespace
