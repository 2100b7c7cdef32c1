// kesta-vx's encoder and source format, checked against the menu's decoder.
#include <string.h>

#include <gtest/gtest.h>

#include "run_program.h"
#include "tools/vx/screen_source.h"

namespace {

using Bytes = std::vector<uint8_t>;

DesignedScreen blank_screen(uint8_t character = ' ', uint8_t attribute = 0x07) {
    DesignedScreen s;
    memset(s.characters, character, sizeof s.characters);
    memset(s.attributes, attribute, sizeof s.attributes);
    return s;
}

Bytes padded(Bytes bytes) {
    bytes.resize(PackedScreenBytes, 0);
    return bytes;
}

bool same_screen(const DesignedScreen& a, const DesignedScreen& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

// A screen that fits and still exercises the code: 0xFF literals, runs that
// cross 255, single bytes, and an attribute plane that starts with the last
// character byte.
DesignedScreen busy_screen() {
    DesignedScreen s = blank_screen(' ', 0x1F);
    for (int i = 0; i < 600; ++i) s.characters[i] = 0xFF;
    for (int i = 0; i < 40; ++i) s.characters[700 + i] = static_cast<uint8_t>(i);
    s.characters[1999] = 0x1F;
    for (int i = 1000; i < 2000; ++i) s.attributes[i] = 0xFF;
    s.attributes[1500] = 0x00;
    return s;
}

struct PlaneCase {
    const char* name;
    Bytes plane;
    Bytes encoded;
};

TEST(CanonicalEncoding, PlaneExamples) {
    const PlaneCase cases[] = {
        {"run of five", {0x41, 0x42, 0x42, 0x42, 0x42, 0x42, 0x43}, {0x41, 0x42, 0xFF, 0x04, 0x43}},
        {"escape bytes", {0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0x00}},
        {"three escape bytes", {0xFF, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}},
        {"four escape bytes run", {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0x03}},
        {"repeat of 2 stays literal", {7, 7, 7}, {7, 7, 7}},
        {"repeat of 3 is a run", {7, 7, 7, 7}, {7, 0xFF, 0x03}},
        {"255 repeats, then one", Bytes(257, 0x20), {0x20, 0xFF, 0xFF, 0x20}},
    };
    for (const PlaneCase& c : cases) {
        EXPECT_EQ(encode_plane(c.plane.data(), static_cast<int>(c.plane.size())), c.encoded)
            << c.name;
    }
    Bytes blanks(300, 0x20);
    EXPECT_EQ(encode_plane(blanks.data(), 300), (Bytes{0x20, 0xFF, 0xFF, 0xFF, 0x2C}));
}

TEST(CanonicalEncoding, BlankScreenIs34Bytes) {
    Bytes expected = {0x20};
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {0xFF, 0xFF});
    expected.insert(expected.end(), {0xFF, 0xD6, 0x07});
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {0xFF, 0xFF});
    expected.insert(expected.end(), {0xFF, 0xD6});
    EXPECT_EQ(encode_screen(blank_screen()), expected);
}

TEST(CanonicalEncoding, MenuDecoderGivesTheScreenBack) {
    for (const DesignedScreen& screen : {blank_screen(), blank_screen(0xFF, 0xFF), busy_screen()}) {
        Bytes packed = encode_screen(screen);
        ASSERT_LE(packed.size(), static_cast<size_t>(PackedScreenBytes));
        DesignedScreen back;
        unpack_screen(padded(packed).data(), back);
        EXPECT_TRUE(same_screen(screen, back));
    }
}

TEST(CanonicalEncoding, NonCanonicalFileDecodesToTheSameScreen) {
    // Runs of 1 and 2 and a run carried into the attribute plane are legal
    // but not canonical; re-encoding gives the canonical bytes of the screen.
    DesignedScreen screen = blank_screen(' ', 0x20);
    Bytes odd = {0x20, 0xFF, 0x01, 0xFF, 0x02};  // 4 blanks
    for (int i = 0; i < 7; ++i) odd.insert(odd.end(), {0xFF, 0xFF});
    odd.insert(odd.end(), {0xFF, 0xD3});          // 1996 more
    for (int i = 0; i < 7; ++i) odd.insert(odd.end(), {0xFF, 0xFF});
    odd.insert(odd.end(), {0xFF, 0xD7});          // attribute 0x20 from the carried byte
    odd.push_back(0x99);                           // ignored after the end
    DesignedScreen back;
    unpack_screen(padded(odd).data(), back);
    EXPECT_TRUE(same_screen(screen, back));
    EXPECT_EQ(encode_screen(back), encode_screen(screen));
    EXPECT_NE(padded(encode_screen(back)), padded(odd));
}

TEST(ScreenSource, RoundTripsEveryByteValue) {
    DesignedScreen screen;
    for (int i = 0; i < ScreenCells; ++i) {
        screen.characters[i] = static_cast<uint8_t>(i);
        screen.attributes[i] = static_cast<uint8_t>(i * 7);
    }
    std::string source = format_screen_source(screen);
    DesignedScreen back;
    SourceError error;
    ASSERT_TRUE(parse_screen_source(source, back, error)) << error.reason;
    EXPECT_TRUE(same_screen(screen, back));
    EXPECT_EQ(format_screen_source(back), source);
    // Byte 0 and the blank have the same glyph; the source keeps them apart.
    EXPECT_NE(source.find("|\xE2\x90\x80\xE2\x98\xBA"), std::string::npos);
}

TEST(ScreenSource, DemoBackgroundSourceToFileToSource) {
    std::string source = read_file(std::string(KESTA_DEMO_SOURCES) + "/screen.vxs");
    DesignedScreen screen;
    SourceError error;
    ASSERT_TRUE(parse_screen_source(source, screen, error)) << error.reason;
    Bytes packed = encode_screen(screen);
    ASSERT_LE(packed.size(), static_cast<size_t>(PackedScreenBytes));
    DesignedScreen back;
    unpack_screen(padded(packed).data(), back);
    EXPECT_EQ(format_screen_source(back), source);
}

TEST(ScreenSource, ColourLayersSetTheirNibbles) {
    DesignedScreen screen = blank_screen();
    screen.attributes[0] = 0x1E;   // yellow on blue
    screen.attributes[1999] = 0xCF;  // white on blinking red
    std::string source = format_screen_source(screen);
    size_t fg = source.find("foreground\n|");
    size_t bg = source.find("background\n|");
    EXPECT_EQ(source[fg + 12], 'E');
    EXPECT_EQ(source[bg + 12], '1');
    EXPECT_EQ(source.substr(bg + 12 + 24 * 83 + 79, 2), "C|");
}

struct SourceFault {
    const char* name;
    int row;                  // row of the character layer to replace, 0-based
    const char* replacement;  // its new text
    const char* message;      // expected in the error
};

TEST(ScreenSource, RefusalsNameTheLineAndColumn) {
    std::string good = format_screen_source(blank_screen());
    std::string shades;  // 81 cells of three bytes each
    for (int i = 0; i < 81; ++i) shades += "\xE2\x96\x91";
    const std::string long_row = "|" + shades + "|";
    // The header is 8 lines and "characters" the 9th, so character row r is
    // line 10 + r. Columns are bytes of the line from 1; the bar is column 1.
    const SourceFault faults[] = {
        {"short row", 3, "|   |", "s:13:5: the row has 3 cells, not 80"},  // at the closing bar
        {"long row", 4, long_row.c_str(), "s:14:242: the row has 81 cells, not 80"},  // at the 81st cell
        {"no bars", 0, "   ", "s:10: row 1 of the characters layer is missing (a layer has 25 rows)"},
        {"one bar", 1, "|  ", "s:11: a row is 80 cells between two bars"},
        {"tab", 5, "|\t|", "s:15:2: screen column 1: U+0009 has no code page 437 glyph"},
        {"bad UTF-8", 2, "|\xC3|", "s:12:2: screen column 1: not valid UTF-8"},
        // Two shades of three bytes each before it: cell 3 starts at byte 8.
        {"no glyph", 6, "|\xE2\x96\x91\xE2\x96\x91\xE2\x82\xAC|", "s:16:8: screen column 3: U+20AC has no code page 437 glyph"},
    };
    for (const SourceFault& f : faults) {
        std::string text;
        int line = 0;
        size_t start = 0;
        while (start < good.size()) {
            size_t end = good.find('\n', start);
            std::string current = good.substr(start, end - start);
            text += (line == 9 + f.row) ? std::string(f.replacement) : current;
            text += '\n';
            start = end + 1;
            ++line;
        }
        DesignedScreen screen;
        SourceError error;
        EXPECT_FALSE(parse_screen_source(text, screen, error)) << f.name;
        EXPECT_EQ(source_message("s", error), f.message) << f.name;
    }

    DesignedScreen screen;
    SourceError error;
    std::string bad_hex = good;
    bad_hex[bad_hex.find("foreground\n|") + 14] = 'G';
    EXPECT_FALSE(parse_screen_source(bad_hex, screen, error));
    EXPECT_EQ(source_message("s", error), "s:36:4: screen column 3 is not a hex digit");

    std::string no_background = good.substr(0, good.find("\nbackground\n") + 1);
    EXPECT_FALSE(parse_screen_source(no_background, screen, error));
    EXPECT_NE(error.reason.find("the background layer is missing"), std::string::npos);

    std::string cut = good.substr(0, good.find("\nforeground\n") + 1);
    cut.erase(cut.rfind('|', cut.size() - 3));  // drop the last row
    EXPECT_FALSE(parse_screen_source(cut, screen, error));
    // The row is missing at the line after the last one given.
    EXPECT_EQ(source_message("s", error),
              "s:34: row 25 of the characters layer is missing (a layer has 25 rows); the source ends");
    std::string gap = good;
    gap.erase(gap.find("\nforeground\n") - 82, 83);  // the last character row
    EXPECT_FALSE(parse_screen_source(gap, screen, error));
    EXPECT_EQ(source_message("s", error), "s:34: row 25 of the characters layer is missing (a layer has 25 rows)");
}

TEST(ScreenPreview, DataNeverBecomesAControl) {
    DesignedScreen screen = blank_screen();
    const char evil[] = "\x1b]0;title\x07\x1b[2J\r\n\x9b";
    memcpy(screen.characters, evil, sizeof evil - 1);
    std::string picture = render_screen(screen, false);
    // Only our own SGR sequences and the line ends are controls.
    for (size_t i = 0; i < picture.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(picture[i]);
        if (c == '\n') continue;
        if (c == 0x1b) {
            size_t end = picture.find('m', i);
            ASSERT_NE(end, std::string::npos);
            EXPECT_EQ(picture.substr(i, 2), "\x1b[");
            EXPECT_EQ(picture.find_first_not_of("0123456789;", i + 2), end);
            i = end;
            continue;
        }
        EXPECT_GE(c, 0x20) << "control byte at " << i;
    }
    EXPECT_NE(picture.find("\xE2\x86\x90]0;title"), std::string::npos);  // ESC shows as its arrow
}

TEST(ScreenPreview, MonoShowsEveryCellLightGrey) {
    DesignedScreen screen = blank_screen(' ', 0x4E);
    std::string colour = render_screen(screen, false);
    std::string mono = render_screen(screen, true);
    EXPECT_NE(colour.find("\x1b[0;93;41m"), std::string::npos);
    EXPECT_EQ(mono.find("93;41"), std::string::npos);
    EXPECT_NE(mono.find("\x1b[0;37;40m"), std::string::npos);
}

}  // namespace
