// kesta-vx import and export as a user runs them: art files written here as
// bytes, or by kesta-vx itself, imported, encoded and compared.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include "run_program.h"
#include "tools/vx/screen_source.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The search restarts one character after each hit, so overlapping matches are counted separately:
// "aa" is found twice in "aaa".
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A SAUCE record: 128 bytes, character art unless data_type says otherwise.
std::string sauce(int width, int height, int comments, int flags, int data_type = 1, int file_type = 1) {
    // The pieces add up to the fixed offsets that the export test reads back: 7 bytes of signature
    // and 83 spaces reach 90, four zeros reach 94, then the data type is at 94, the file type at
    // 95, width at 96, height at 98, the comment count at 104 and the flags at 105. The last 22
    // zeros bring the total to 128.
    std::string r = "SAUCE00";
    r.append(35 + 20 + 20 + 8, ' ');
    r.append(4, '\0');
    r += static_cast<char>(data_type);
    r += static_cast<char>(file_type);
    // Sizes are stored low byte first, so a width of 100 becomes 0x64 0x00.
    r += static_cast<char>(width & 0xff), r += static_cast<char>(width >> 8);
    r += static_cast<char>(height & 0xff), r += static_cast<char>(height >> 8);
    r.append(4, '\0');
    r += static_cast<char>(comments);
    r += static_cast<char>(flags);
    r.append(22, '\0');
    return r;
}

// What one import gave. parsed stays false when the tool fails or its source cannot be read, so
// tests check it before they look at screen.
struct Imported {
    ProgramResult run;
    DesignedScreen screen;
    bool parsed = false;
};

// Writes art to folder/name, imports it with the tool and reads the source it wrote.
Imported import_file(const std::string& folder, const std::string& name, const std::string& art) {
    write_file(folder + "/" + name, art);
    // Several imports in one test share this output name. Without the removal, a failed import
    // would leave the previous result in place, and a later check that no file was written would
    // fail.
    unlink((folder + "/imported.vxs").c_str());
    Imported result;
    result.run = run_program(KESTA_VX, {"import", name, "-o", "imported.vxs"}, folder);
    SourceError error;
    if (result.run.status == 0)
        result.parsed = parse_screen_source(read_file(folder + "/imported.vxs"), result.screen, error);
    EXPECT_EQ(error.reason, "");
    return result;
}

// One expected cell. The glyph is a plain char so that tests can write letters and escapes such as
// '\xdb'; expect_cells casts it to uint8_t, which makes values above 127 compare correctly even
// where char is signed.
struct Cell {
    int row, column;  // from 0
    char glyph;
    int attribute;
};

// Checks the listed cells and no others, so a case that cares about what stays blank has to list a
// blank cell too.
void expect_cells(const DesignedScreen& screen, const std::vector<Cell>& cells, const std::string& what) {
    for (const Cell& c : cells) {
        int at = c.row * ScreenColumns + c.column;
        EXPECT_EQ(screen.characters[at], static_cast<uint8_t>(c.glyph)) << what << " at " << c.row << "," << c.column;
        EXPECT_EQ(screen.attributes[at], c.attribute) << what << " at " << c.row << "," << c.column;
    }
}

// A screen of the tools' own making with every kind of cell an export must
// carry: bright and blinking colours, glyphs above 127 and below 32.
std::string busy_source() {
    DesignedScreen screen;
    for (int c = 0; c < ScreenCells; ++c) {
        int row = c / ScreenColumns, column = c % ScreenColumns;
        // Rows 0 to 2 hold B0h to B3h in blocks of 20 columns, and row 10 holds 01h in its left
        // half and 02h in its right. The low glyphs must be ones that ANSI can carry, because the
        // export test expects no warning for this screen.
        screen.characters[c] = static_cast<uint8_t>(row < 3 ? 0xB0 + (column / 20) : row == 10 ? 0x01 + column / 40 : ' ');
        // Four bands of whole rows: 1Fh in rows 0 to 4, 9Eh in 5 to 11, 4Ch in 12 to 19 and 70h in
        // 20 to 24. The SGR codes and their count in the export test follow from these bands, so a
        // change here changes them too. Only 9Eh has bit 7 set.
        screen.attributes[c] = static_cast<uint8_t>(row < 5 ? 0x1F : row < 12 ? 0x9E : row < 20 ? 0x4C : 0x70);
    }
    screen.characters[12 * ScreenColumns + 40] = 'K';
    return format_screen_source(screen);
}

TEST(VxArt, ExportAndImportAgainGiveTheSameScreenVx) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(run_program(KESTA_VX, {"new", "-o", "new.vxs"}, folder).status, 0);
    write_file(folder + "/busy.vxs", busy_source());
    // The order matters: "busy" comes last, so the art.ans read after the loop is the busy
    // screen's.
    for (const char* design : {"new", "busy"}) {
        std::string source = std::string(design) + ".vxs", packed = std::string(design) + ".VX";
        ProgramResult encoded = run_program(KESTA_VX, {"encode", source, "-o", packed}, folder);
        ASSERT_EQ(encoded.status, 0) << encoded.err;
        for (const char* ending : {".bin", ".xb", ".ans"}) {
            std::string what = std::string(design) + ending, art = "art" + std::string(ending);
            ProgramResult out = run_program(KESTA_VX, {"export", packed, "-o", art}, folder);
            ASSERT_EQ(out.status, 0) << what << out.err;
            EXPECT_EQ(out.err, "") << what;
            // A source exports as the file it encodes to.
            ASSERT_EQ(run_program(KESTA_VX, {"export", source, "-o", "from-source" + std::string(ending)}, folder).status, 0);
            EXPECT_EQ(read_file(folder + "/from-source" + ending), read_file(folder + "/" + art)) << what;
            ProgramResult in = run_program(KESTA_VX, {"import", art, "-o", "back.vxs"}, folder);
            ASSERT_EQ(in.status, 0) << what << in.err;
            ProgramResult again = run_program(KESTA_VX, {"encode", "back.vxs", "-o", "back.VX"}, folder);
            ASSERT_EQ(again.status, 0) << what << again.err;
            // The round trip is judged on the encoded files: packed to art, art to source, and
            // source to packed again must give the same bytes.
            EXPECT_EQ(read_file(folder + "/back.VX"), read_file(folder + "/" + packed)) << what;
        }
        // 2000 cells of two bytes each, with no header.
        EXPECT_EQ(read_file(folder + "/art.bin").size(), 4000u);
        // The header is the signature with 1Ah, width 80 and height 25 as low-byte-first words, a
        // font height of 16, and the flags. The explicit length of 10 keeps the zero bytes, at
        // which a plain literal would end. Flag 08h turns blinking into bright backgrounds, and is
        // expected only for the busy screen with its 9Eh cells.
        EXPECT_EQ(read_file(folder + "/art.xb").substr(0, 11), std::string("XBIN\x1a\x50\0\x19\0\x10", 10) +
                                                                   (strcmp(design, "busy") == 0 ? '\x08' : '\0'));
        // ANSI ends in a SAUCE record of 80 x 25, iCE only where bit 7 is used.
        std::string ansi = read_file(folder + "/art.ans");
        // Stops the test here if the file is too short, since the offsets counted back from the
        // end below would wrap around below zero.
        ASSERT_GT(ansi.size(), 129u);
        std::string record = ansi.substr(ansi.size() - 128);
        EXPECT_EQ(ansi[ansi.size() - 129], '\x1a');
        EXPECT_EQ(record.substr(0, 7), "SAUCE00");
        EXPECT_EQ(record.substr(94, 6), std::string("\x01\x01\x50\0\x19\0", 6));
        EXPECT_EQ(record[105], strcmp(design, "busy") == 0 ? 1 : 0) << design;
    }
    // The busy screen's colours change seldom: the SGR codes change only what differs.
    std::string ansi = read_file(folder + "/art.ans");
    // Counting the bare letter works because the screen's only letter is a K, so the m's are the
    // ends of SGR codes. The four changes are from the reset's 07h to 1Fh, then to 9Eh, 4Ch and
    // 70h.
    EXPECT_EQ(count_of(ansi, "m"), 6) << "reset, 4 colour changes and the end's reset";
    // The attribute byte and ANSI number colours differently: blue is 1 in the attribute but 4 in
    // ANSI, and red is 4 but 1. So 1Fh needs bold for its bright bit and 44 for its background,
    // while the 4Ch below becomes 1;31;41.
    EXPECT_TRUE(contains(ansi, "\x1b[1;44m")) << "bright white on blue: the white stays from the reset";
    EXPECT_TRUE(contains(ansi, "\x1b[5;33m")) << "blink and yellow; bold and blue stay";
    EXPECT_TRUE(contains(ansi, "\x1b[0;1;31;41m")) << "blink off takes a reset";
    EXPECT_TRUE(contains(ansi, "\x1b[0;30;47m")) << "so does bold off";

    // Status 2 marks a command that is wrong in itself; input that cannot be converted gives 1, as
    // the cut XBin and the oversized screen below show.
    ProgramResult refused = run_program(KESTA_VX, {"export", "busy.VX", "-o", "art.gif"}, folder);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "export writes .ans, .bin, .xb or .png")) << refused.err;
    EXPECT_FALSE(file_exists(folder + "/art.gif"));
}

TEST(VxArt, AnsiArtBecomesTheCellsItDraws) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    std::string full_line(80, '=');
    // A SAUCE comment block of one line: the five-byte signature and 64 characters. It has to go
    // with a record whose comment count is 1.
    std::string comment = "COMNT" + std::string(64, 'c');
    struct Case {
        const char* what;
        std::string art;
        std::vector<Cell> cells;
        const char* message;  // in standard error; "" for none at all
    };
    // Some cases hang on small rules. After ESC[5;31m the attribute is 84h, and reverse swaps the
    // colours but keeps the blink, giving C0h. A full row of 80 does not wrap until another glyph
    // comes, so the line end after it leaves no empty row and z lands on row 3. A bare line feed
    // also returns to column 0, which puts b at column 8 after the tab. Art 100 wide wraps at 100
    // and loses columns 80 to 99. "\x1a" "B" is split because B would be read as another hex
    // digit.
    const Case cases[] = {
        {"colours", "\x1b[1;33;44mA\x1b[0mB\x1b[5;31mC\x1b[7mD\x1b[0m\xdb\x1b[32;1m\xb0",
         {{0, 0, 'A', 0x1E}, {0, 1, 'B', 0x07}, {0, 2, 'C', 0x84}, {0, 3, 'D', 0xC0}, {0, 4, '\xdb', 0x07},
          {0, 5, '\xb0', 0x0A}, {0, 6, ' ', 0x07}},
         ""},
        {"cursor moves", "A\x1b[5CB\x1b[3;10HC\x1b[2AD\x1b[sE\x1b[10;1fF\x1b[u\x1b[BG\x1b[3DH",
         {{0, 0, 'A', 7}, {0, 6, 'B', 7}, {2, 9, 'C', 7}, {0, 10, 'D', 7}, {0, 11, 'E', 7}, {9, 0, 'F', 7},
          {1, 11, 'G', 7}, {1, 9, 'H', 7}, {0, 1, ' ', 7}},
         ""},
        {"wrap, tab and a full line", std::string(85, 'x') + "y\r\n" + full_line + "\r\nz\ta\n\tb",
         {{0, 79, 'x', 7}, {1, 4, 'x', 7}, {1, 5, 'y', 7}, {2, 79, '=', 7}, {3, 0, 'z', 7}, {3, 8, 'a', 7},
          {4, 8, 'b', 7}, {4, 0, ' ', 7}},
         ""},
        {"erase line and screen", "abc\x1b[41m\x1b[2Jd\r\nlong\r\x1b[44mX\x1b[K",
         {{0, 0, 'd', 0x47}, {0, 1, ' ', 0x47}, {24, 79, ' ', 0x47}, {1, 0, 'X', 0x17}, {1, 1, ' ', 0x17},
          {1, 79, ' ', 0x17}},
         ""},
        {"unknown sequences, once", "\x1b[?7hA\x1b[3zB\x1bXC\x1b[6nD",
         {{0, 0, 'A', 7}, {0, 1, 'B', 7}, {0, 2, 'C', 7}, {0, 3, 'D', 7}, {0, 4, ' ', 7}},
         "warning: art.ans: escape sequence \\x1B[?7h is not one ANSI art uses"},
        {"the end at 0x1A", "A\x1a" "B",
         {{0, 0, 'A', 7}, {0, 1, ' ', 7}}, ""},
        {"rows below 25 and columns past 80", std::string(30 * 6, '\n') + "\x1b[25;80Hq\x1b[1;200Hr",
         {{24, 79, 'q', 7}, {0, 79, 'r', 7}, {0, 78, ' ', 7}}, ""},
        {"SAUCE width 40 and a comment", std::string(45, 'w') + "\x1a" + comment + sauce(40, 2, 1, 0),
         {{0, 39, 'w', 7}, {0, 40, ' ', 7}, {1, 0, 'w', 7}, {1, 4, 'w', 7}, {1, 5, ' ', 7}}, ""},
        {"SAUCE width 100", std::string(100, 'w') + "v" + sauce(100, 2, 0, 0),
         {{0, 79, 'w', 7}, {1, 0, 'v', 7}}, ""},
        {"SAUCE and comment without 0x1A", "Z" + comment + sauce(80, 1, 1, 0),
         {{0, 0, 'Z', 7}, {0, 1, ' ', 7}, {0, 5, ' ', 7}}, ""},
        {"SAUCE with iCE colours", "\x1b[5;47mX\x1b[0mY\x1a" + comment + sauce(80, 1, 1, 1),
         {{0, 0, 'X', 0xF7}, {0, 1, 'Y', 7}},
         "note: art.ans: the art asks for iCE colours: 1 cells have bit 7 set for a bright background"},
    };
    for (const Case& c : cases) {
        Imported r = import_file(folder, "art.ans", c.art);
        ASSERT_EQ(r.run.status, 0) << c.what << r.run.err;
        ASSERT_TRUE(r.parsed) << c.what;
        expect_cells(r.screen, c.cells, c.what);
        if (c.message[0] == '\0') {
            EXPECT_EQ(r.run.err, "") << c.what;
        } else {
            EXPECT_TRUE(contains(r.run.err, c.message)) << c.what << r.run.err;
            // Exactly one line of message, even though the unknown-sequence case holds four of
            // them: only the first is reported.
            EXPECT_EQ(count_of(r.run.err, "\n"), 1) << c.what << r.run.err;
        }
    }
}

TEST(VxArt, XBinAndBinaryScreens) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    // 2 x 2 cells after a palette and an 8-line font, which a screen cannot keep.
    std::string xbin = std::string("XBIN\x1a\x02\0\x02\0\x08\x03", 11) + std::string(48, '\x3f') +
                       std::string(8 * 256, '\x55') + "a\x1e" "b\x2f" "c\x4a" "d\x9b";
    // Flags 03h announce the 48-byte palette and the font of 8 x 256 bytes, which must both be
    // skipped to reach the cells. The small picture goes in the top left corner, so column 2 is
    // expected blank.
    Imported r = import_file(folder, "art.xb", xbin);
    ASSERT_TRUE(r.parsed) << r.run.err;
    expect_cells(r.screen, {{0, 0, 'a', 0x1E}, {0, 1, 'b', 0x2F}, {1, 0, 'c', 0x4A}, {1, 1, 'd', 0x9B}, {0, 2, ' ', 7}},
                 "xbin");
    EXPECT_TRUE(contains(r.run.err, "warning: art.xb: the XBin's palette is ignored")) << r.run.err;
    EXPECT_TRUE(contains(r.run.err, "warning: art.xb: the XBin's font is ignored")) << r.run.err;

    // Compressed, and found by its signature under any name: a run of one
    // pair, one glyph in 3 colours, one colour for 2 glyphs, 2 pairs as they are.
    std::string packed = std::string("XBIN\x1a\x50\0\x01\0\x10\x04", 11) + "\xc3Q\x1e" "\x42R\x01\x02\x03" +
                         "\x81\x70ST" + "\x01U\x04V\x05";
    // The top two bits of a count byte choose the kind of run and the low six hold its length less
    // one. C3h is four times the pair Q 1Eh, 42h is R in three colours, 81h is two glyphs in 70h,
    // and 01h is two plain pairs. That fills columns 0 to 10; the data ends there and the rest of
    // the row is blank, without a message.
    r = import_file(folder, "art.dat", packed);
    ASSERT_TRUE(r.parsed) << r.run.err;
    EXPECT_EQ(r.run.err, "");
    expect_cells(r.screen, {{0, 0, 'Q', 0x1E}, {0, 3, 'Q', 0x1E}, {0, 4, 'R', 1}, {0, 6, 'R', 3}, {0, 7, 'S', 0x70},
                            {0, 8, 'T', 0x70}, {0, 9, 'U', 4}, {0, 10, 'V', 5}, {0, 11, ' ', 7}},
                 "compressed");

    // Flag 02h promises a font of 16 x 256 = 4096 bytes, but only five follow.
    r = import_file(folder, "cut.xb", std::string("XBIN\x1a\x50\0\x19\0\x10\x02", 11) + "short");
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(r.run.err, "kesta-vx: cut.xb: the XBin ends inside its palette or font\n");
    EXPECT_FALSE(file_exists(folder + "/imported.vxs"));

    // A binary screen is 160 bytes a row; what it leaves out is blank, what
    // lies past 25 rows is not read. Control bytes are glyphs like any other.
    std::string bin = std::string(160, '\0');
    // Row 0 is 40 cells of 1Bh and 40 of line feed, all in 4Eh.
    for (int c = 0; c < 80; ++c) bin[2 * c] = static_cast<char>(c < 40 ? 0x1b : '\n'), bin[2 * c + 1] = '\x4e';
    // Row 1 starts with 1Ah, which ends ANSI art but is an ordinary glyph here. The 01h bytes fill
    // the rest of that row and 30 more, 32 rows in all, so seven lie past the screen.
    bin += std::string("\x1a\x0f", 2) + std::string(158 + 160 * 30, '\x01');
    r = import_file(folder, "art.bin", bin);
    ASSERT_TRUE(r.parsed) << r.run.err;
    expect_cells(r.screen, {{0, 0, '\x1b', 0x4E}, {0, 79, '\n', 0x4E}, {1, 0, '\x1a', 0x0F}, {24, 79, '\x01', 1}},
                 "binary");
    // ANSI cannot carry those glyphs: they go out as spaces, with a warning.
    ProgramResult out = run_program(KESTA_VX, {"export", "imported.vxs", "-o", "controls.ans"}, folder);
    EXPECT_EQ(out.status, 0);
    // 81 is the 40 escapes, the 40 line feeds and the single 1Ah; the many 01h cells are not among
    // them. The source exported is the one that the import of art.bin just left.
    EXPECT_TRUE(contains(out.err, "controls.ans: 81 cells hold a glyph that ANSI readers take as a control")) << out.err;
}

TEST(VxArt, AScreenTooBigSaysHowFarOverAndWhichRows) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    DesignedScreen screen;
    memset(screen.characters, ' ', ScreenCells);
    memset(screen.attributes, 7, ScreenCells);
    for (int row : {3, 8, 17, 21}) {
        for (int c = 0; c < ScreenColumns; ++c) {
            // Glyphs alternate and colours go round in threes, so neighbouring cells differ in
            // both and a row has no run of equal cells.
            screen.characters[row * ScreenColumns + c] = static_cast<uint8_t>('A' + c % 2);
            screen.attributes[row * ScreenColumns + c] = static_cast<uint8_t>(c % 3 + 1);
        }
    }
    // The size comes from the encoder itself, so the expected message follows any change in how
    // well it packs. The check below makes sure that the screen is still too big for the test to
    // mean anything.
    size_t size = encode_screen(screen).size();
    ASSERT_GT(size, 548u);
    std::string over = std::to_string(size) + " bytes, " + std::to_string(size - 548) + " more than the 548 that fit";
    std::string bin;
    for (int c = 0; c < ScreenCells; ++c) bin += static_cast<char>(screen.characters[c]), bin += static_cast<char>(screen.attributes[c]);
    Imported r = import_file(folder, "big.bin", bin);
    ASSERT_TRUE(r.parsed) << r.run.err;
    // Import only warns and still writes the source, so that it can be edited down; encode refuses
    // the same screen with status 1.
    EXPECT_TRUE(contains(r.run.err, "warning: big.bin: the screen encodes to " + over)) << r.run.err;
    ProgramResult encode = run_program(KESTA_VX, {"encode", "imported.vxs", "-o", "big.VX"}, folder);
    EXPECT_EQ(encode.status, 1);
    EXPECT_TRUE(contains(encode.err, "imported.vxs: the screen encodes to " + over + "; nothing written")) << encode.err;
    for (const std::string& err : {r.run.err, encode.err}) {
        // The four busy rows come first, before any plain one.
        size_t list = err.find("the rows that cost most");
        ASSERT_NE(list, std::string::npos) << err;
        std::string top = err.substr(list);
        // The messages count rows from 1 and pad them to two places, so row 3 of the screen is
        // "row  4:".
        for (const char* row : {"row  4:", "row  9:", "row 18:", "row 22:"}) EXPECT_TRUE(contains(top, row)) << row << top;
        EXPECT_LT(top.find("row  4:"), top.rfind("row "));
    }
    EXPECT_FALSE(file_exists(folder + "/big.VX"));
}

}  // namespace

namespace {

// The screen in the layout of a .bin file: 4000 bytes, the character before its attribute.
std::string pairs_of(const DesignedScreen& screen) {
    std::string bin;
    for (int c = 0; c < ScreenCells; ++c) bin += static_cast<char>(screen.characters[c]), bin += static_cast<char>(screen.attributes[c]);
    return bin;
}

TEST(VxArt, FitWritesAScreenThatFitsAndChangesWhatShowsLeast) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    // Blanks in every foreground on two backgrounds, with a row of full blocks
    // on every background: too big, yet no change of colour can be seen.
    DesignedScreen hidden;
    for (int c = 0; c < ScreenCells; ++c) {
        bool blocks = c / ScreenColumns == 12;
        hidden.characters[c] = blocks ? 0xDB : ' ';
        // The blanks' background changes at cell 1000, which is inside the row of blocks (cells
        // 960 to 1039), so blanks above that row are on 1 and blanks below it on 2. The blocks
        // keep foreground 0Eh while their background runs through 0 to 6.
        hidden.attributes[c] = static_cast<uint8_t>(blocks ? 0x0E | ((c % 7) << 4) : (c % 16) | (c < 1000 ? 0x10 : 0x20));
    }
    ASSERT_GT(encode_screen(hidden).size(), 548u);
    // Four busy rows of letters in changing colours, the rest plain.
    DesignedScreen busy;
    memset(busy.characters, ' ', ScreenCells);
    memset(busy.attributes, 0x17, ScreenCells);
    for (int row : {3, 8, 17, 21})
        for (int c = 0; c < ScreenColumns; ++c) {
            busy.characters[row * ScreenColumns + c] = static_cast<uint8_t>('A' + c % 2);
            busy.attributes[row * ScreenColumns + c] = static_cast<uint8_t>(0x10 | (c % 3 + 1));
        }
    ASSERT_GT(encode_screen(busy).size(), 548u);

    for (const DesignedScreen* screen : {&hidden, &busy}) {
        bool invisible = screen == &hidden;
        write_file(folder + "/art.bin", pairs_of(*screen));
        ProgramResult r = run_program(KESTA_VX, {"import", "--fit", "art.bin", "-o", "fit.vxs"}, folder);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.err, "note: art.bin: the screen encodes to ")) << r.err;
        // The message must appear for the hidden screen and must be absent for the busy one, where
        // visible detail has to go.
        EXPECT_EQ(contains(r.err, "nothing that can be seen changed"), invisible) << r.err;
        EXPECT_FALSE(contains(r.err, "warning")) << r.err;
        ProgramResult encoded = run_program(KESTA_VX, {"encode", "fit.vxs", "-o", "fit.VX"}, folder);
        // Encode refuses a screen above the limit, so success here shows that the fitted one is
        // within it.
        EXPECT_EQ(encoded.status, 0) << encoded.err;
        DesignedScreen fit;
        SourceError error;
        ASSERT_TRUE(parse_screen_source(read_file(folder + "/fit.vxs"), fit, error)) << error.reason;
        for (int c = 0; c < ScreenCells; ++c) {
            int row = c / ScreenColumns;
            // Only the four busy rows may lose detail. The plain rows must keep their look even on
            // a screen that could not be fitted invisibly.
            if (!invisible && (row == 3 || row == 8 || row == 17 || row == 21)) continue;  // where it may lose detail
            // Glyphs stay, and what shows of a colour: the background of a
            // blank, the foreground of a full block.
            EXPECT_EQ(fit.characters[c], screen->characters[c]) << c;
            // The cells that get here are blanks or full blocks, so one half of the attribute is
            // enough. A blank may go from 1Ch to 17h, as both give 10h under F0h; a block may go
            // from 6Eh to 0Eh, as both give 0Eh under 0Fh.
            int shown = screen->characters[c] == 0xDB ? 0x0F : 0xF0;
            EXPECT_EQ(fit.attributes[c] & shown, screen->attributes[c] & shown) << c;
        }
    }
    // The source is the one just fitted and encoded, so the option alone is the cause of the
    // refusal.
    ProgramResult refused = run_program(KESTA_VX, {"encode", "--fit", "fit.vxs", "-o", "x.VX"}, folder);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "--fit belongs to import")) << refused.err;
}

}  // namespace
