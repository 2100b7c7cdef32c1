// kesta-vx export to .png as a user runs it: the picture is read back
// (png_read.h) and compared pixel by pixel.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>

#include <string>
#include <vector>

#include "png_read.h"
#include "run_program.h"

namespace {

// A binary screen: every cell a blank in grey on blue but those given.
struct Cell {
    int row, column;
    char glyph;
    int attribute;
};

std::string binary_screen(const std::vector<Cell>& cells) {
    std::string screen;
    for (int i = 0; i < 2000; ++i) screen += ' ', screen += '\x17';
    for (const Cell& c : cells) {
        screen[(c.row * 80 + c.column) * 2] = c.glyph;
        screen[(c.row * 80 + c.column) * 2 + 1] = static_cast<char>(c.attribute);
    }
    return screen;
}

// The screen imported from a binary screen and exported to PNG with the extra arguments.
std::string picture_of(const std::string& folder, const std::vector<Cell>& cells,
                       const std::vector<std::string>& extra = {}) {
    write_file(folder + "/screen.bin", binary_screen(cells));
    ProgramResult in = run_program(KESTA_VX, {"import", "screen.bin", "-o", "screen.vxs"}, folder);
    EXPECT_EQ(in.status, 0) << in.err;
    std::vector<std::string> args = {"export", "screen.vxs", "-o", "screen.png"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult out = run_program(KESTA_VX, args, folder);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.err, "");
    return read_file(folder + "/screen.png");
}

TEST(VxPng, ABackgroundBecomesAPictureOfVgaTextMode) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(run_program(KESTA_VX, {"new", "-o", "new.vxs"}, folder).status, 0);
    ASSERT_EQ(run_program(KESTA_VX, {"encode", "new.vxs", "-o", "Screen.VX"}, folder).status, 0);
    struct Case {
        std::vector<std::string> bits;
        uint32_t width;
    };
    for (const Case& c : {Case{{}, 720}, Case{{"--bits=9"}, 720}, Case{{"--bits=8"}, 640}}) {
        std::string what = c.bits.empty() ? "default" : c.bits[0];
        std::vector<std::string> args = {"export", "Screen.VX", "-o", "a.png"};
        args.insert(args.end(), c.bits.begin(), c.bits.end());
        ProgramResult first = run_program(KESTA_VX, args, folder);
        ASSERT_EQ(first.status, 0) << what << first.err;
        std::string png = read_file(folder + "/a.png");
        ASSERT_GT(png.size(), 33u) << what;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << what;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << what;
        EXPECT_EQ(big_endian(png, 16), c.width) << what;
        EXPECT_EQ(big_endian(png, 20), 400u) << what;
        // The same background gives the same bytes, from the source too.
        args[1] = "new.vxs", args[3] = "b.png";
        ASSERT_EQ(run_program(KESTA_VX, args, folder).status, 0) << what;
        EXPECT_EQ(read_file(folder + "/b.png"), png) << what;
        Picture picture;
        std::string why;
        ASSERT_TRUE(decode_png(png, picture, why)) << what << ": " << why;
        EXPECT_EQ(picture.pixels.size(), c.width * 400u) << what;
    }
}

// One cell changed changes the pixels of that cell, 9 (or 8) by 16, and no others.
TEST(VxPng, ACellIsDrawnInItsOwnPlace) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    for (int bits : {9, 8}) {
        std::vector<std::string> extra = {"--bits=" + std::to_string(bits)};
        Picture plain, marked;
        std::string why;
        ASSERT_TRUE(decode_png(picture_of(folder, {}, extra), plain, why)) << why;
        ASSERT_TRUE(decode_png(picture_of(folder, {{7, 33, 'K', 0x4E}}, extra), marked, why)) << why;
        ASSERT_EQ(plain.pixels.size(), marked.pixels.size());
        int inside = 0, outside = 0;
        for (uint32_t y = 0; y < plain.height; ++y)
            for (uint32_t x = 0; x < plain.width; ++x) {
                if (plain.pixels[y * plain.width + x] == marked.pixels[y * plain.width + x]) continue;
                bool in_cell = y / 16 == 7 && x / bits == 33;
                ++(in_cell ? inside : outside);
            }
        // A red background over the whole cell: every one of its pixels changed.
        EXPECT_EQ(inside, bits * 16) << bits;
        EXPECT_EQ(outside, 0) << bits;
    }
}

// Bit 7 is drawn as blinking text in its shown phase, as a PC starts: the
// background stays dark (0x9F looks as 0x1F does, where a bright background
// would draw it light blue behind the glyph).
TEST(VxPng, BitSevenIsBlinkNotABrightBackground) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    std::string blinking = picture_of(folder, {{3, 3, 'A', 0x9F}});
    std::string steady = picture_of(folder, {{3, 3, 'A', 0x1F}});
    Picture a, b;
    std::string why;
    ASSERT_TRUE(decode_png(blinking, a, why)) << why;
    ASSERT_TRUE(decode_png(steady, b, why)) << why;
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(VxPng, ABadBitsIsRefused) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(run_program(KESTA_VX, {"new", "-o", "new.vxs"}, folder).status, 0);
    for (const char* bits : {"--bits=7", "--bits=", "--bits=16"}) {
        ProgramResult r = run_program(KESTA_VX, {"export", "new.vxs", "-o", "a.png", bits}, folder);
        EXPECT_EQ(r.status, 2) << bits;
        EXPECT_NE(r.err.find("--bits takes 8 or 9"), std::string::npos) << r.err;
    }
    // --bits is for a picture only.
    EXPECT_EQ(run_program(KESTA_VX, {"export", "new.vxs", "-o", "a.bin", "--bits=8"}, folder).status, 2);
}

}  // namespace

namespace {

// Which rows of cells (16 pixels each) differ between two pictures of one size.
std::vector<int> differing_rows(const Picture& a, const Picture& b) {
    std::vector<int> rows;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            if (a.pixels[y * a.width + x] != b.pixels[y * a.width + x]) {
                if (rows.empty() || rows.back() != static_cast<int>(y / 16)) rows.push_back(y / 16);
                break;
            }
    return rows;
}

// With a page the picture is the menu's screen: the first title on row 4 from
// column 9 (the menu's layout), the clock at --time, and the rows the menu
// paints nothing on left as the background shows them.
TEST(VxPng, APageIsPaintedOverTheBackgroundAsTheMenuPaintsIt) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    write_file(folder + "/page.txt", "page = 1\n\n[a]\ntitle = Games\ndirectory = C:\\\ncommand = play\n");
    ProgramResult page = run_program(KESTA_PAGE, {"write", "page.txt", "-o", "1"}, folder);
    ASSERT_EQ(page.status, 0) << page.err;
    Picture plain, menu, later;
    std::string why;
    ASSERT_TRUE(decode_png(picture_of(folder, {}), plain, why)) << why;
    std::string at_nine = picture_of(folder, {}, {"--page=1", "--time=09:41", "--date=12-25-2026"});
    EXPECT_EQ(picture_of(folder, {}, {"--page=1", "--time=09:41", "--date=12-25-2026"}), at_nine);
    ASSERT_TRUE(decode_png(at_nine, menu, why)) << why;
    ASSERT_TRUE(decode_png(picture_of(folder, {}, {"--page=1", "--time=10:41", "--date=12-25-2026"}), later, why))
        << why;
    std::vector<int> rows = differing_rows(plain, menu);
    // Titles on every other row from row 4, the clock and date on row 23, the
    // status line on row 25; rows 1 to 3 and the even rows between the titles untouched.
    for (int row : {0, 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 23})
        EXPECT_EQ(std::count(rows.begin(), rows.end(), row), 0) << "row " << row + 1;
    for (int row : {3, 22, 24}) EXPECT_EQ(std::count(rows.begin(), rows.end(), row), 1) << "row " << row + 1;
    // "Games": the title's glyphs differ from the bar an empty title leaves.
    int title_pixels = 0;
    for (uint32_t y = 3 * 16; y < 4 * 16; ++y)
        for (uint32_t x = 8 * 9; x < 13 * 9; ++x) title_pixels += plain.pixels[y * 720 + x] != menu.pixels[y * 720 + x];
    EXPECT_GT(title_pixels, 5 * 16);
    // Another time changes the clock's row only.
    EXPECT_EQ(differing_rows(menu, later), std::vector<int>{22});
}

TEST(VxPng, PageOptionsAreChecked) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(run_program(KESTA_VX, {"new", "-o", "new.vxs"}, folder).status, 0);
    for (std::vector<std::string> bad : {std::vector<std::string>{"--time=24:00", "--page=p"},
                                         {"--time=9:41", "--page=p"}, {"--date=02-30-2026", "--page=p"},
                                         {"--date=2026-12-25", "--page=p"}, {"--time=09:41"}}) {
        std::vector<std::string> args = {"export", "new.vxs", "-o", "a.png"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(run_program(KESTA_VX, args, folder).status, 2) << bad[0];
    }
    EXPECT_EQ(run_program(KESTA_VX, {"export", "new.vxs", "-o", "a.ans", "--page=p"}, folder).status, 2);
    // A page file that cannot be read fails.
    EXPECT_EQ(run_program(KESTA_VX, {"export", "new.vxs", "-o", "a.png", "--page=missing"}, folder).status, 1);
}

}  // namespace
