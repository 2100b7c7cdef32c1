// Text screen output: cells, wrapping, clearing, the cursor and the speaker.
#include <gtest/gtest.h>

#include "core/text.h"
#include "core/display/text_output.h"
#include "tests/core/fixture.h"

namespace {

class TextOutput : public SimTest {
protected:
    void print(int16_t row, int16_t column, uint8_t attribute, const std::string& text) {
        print_at(row, column, attribute, reinterpret_cast<const uint8_t*>(text.data()),
                 static_cast<int16_t>(text.size()));
    }
    // Cells that differ from the blank grey screen that reset leaves.
    std::vector<int> changed_cells() const {
        std::vector<int> cells;
        for (int i = 0; i < 2000; ++i) {
            if (sim::pc().Video[i] != 0x0720) cells.push_back(i);
        }
        return cells;
    }
};

struct PrintCase {
    const char* name;
    int16_t row, column;
    uint8_t attribute;
    const char* text;
    std::vector<int> cells;  // the cells it changes, 0..1999
};

class TextOutputPrint : public TextOutput, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(TextOutputPrint, WritesConsecutiveCellsAndWrapsAtTheRowEnd) {
    const PrintCase& c = GetParam();
    print(c.row, c.column, c.attribute, c.text);
    EXPECT_EQ(changed_cells(), c.cells);
    for (size_t i = 0; i < c.cells.size(); ++i) {
        EXPECT_EQ(sim::pc().Video[c.cells[i]], make_cell(static_cast<uint8_t>(c.text[i]), c.attribute)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, TextOutputPrint,
                         ::testing::Values(PrintCase{"within the last row", 25, 75, 13, "abc", {1994, 1995, 1996}},
                                           PrintCase{"wraps into the next row", 24, 79, 11, "wxyz",
                                                     {1918, 1919, 1920, 1921}}),
                         [](const ::testing::TestParamInfo<PrintCase>& info) { return case_name(info); });

TEST_F(TextOutput, BytesAreNotInterpretedAndTheCursorStays) {
    print(3, 1, 14, std::string("\r\n\a\0x", 5));
    EXPECT_EQ(sim::row_text(3, 1, 5), std::string("\r\n\a\0x", 5));
    EXPECT_EQ(sim::attribute_at(3, 4), 14);
    EXPECT_EQ(pc().CursorRow, 5);
    EXPECT_EQ(pc().CursorColumn, 7);
    print(3, 1, 14, "");
    EXPECT_EQ(changed_cells().size(), 5u);
}

TEST_F(TextOutput, TextPastTheScreenEndIsDropped) {
    print(25, 79, 7, "abcd");
    EXPECT_EQ(sim::row_text(25, 79, 2), "ab");
    EXPECT_EQ(pc().WrongSegmentWrites, 0);
}

TEST_F(TextOutput, MonochromeAdapterGetsItsOwnSegment) {
    pc().Bios[BiosCrtcPort] = 0xB4;
    print(1, 1, 7, "m");
    show_screen_image(pc().Video);
    EXPECT_EQ(pc().WrongSegmentWrites, 0);
    EXPECT_EQ(sim::character_at(1, 1), 'm');
}

TEST_F(TextOutput, ClearScreenBlanksTheWholeModeAndHomesTheCursor) {
    for (uint16_t& cell : pc().Video) cell = 0x1E41;
    hide_cursor();
    clear_screen();
    EXPECT_TRUE(changed_cells().empty());
    EXPECT_EQ(pc().CursorRow, 0);
    EXPECT_EQ(pc().CursorColumn, 0);
    EXPECT_FALSE(sim::cursor_visible());
    print(1, 1, 7, "Type");
    EXPECT_EQ(pc().CursorColumn, 0);
}

TEST_F(TextOutput, ClearScreenTakesTwentyFiveRowsWithoutEga) {
    for (uint16_t& cell : pc().Video) cell = 0x1E41;
    pc().Ega = false;
    pc().Bios[BiosRowsMinusOne] = 10;  // only an EGA's answer counts
    clear_screen();
    EXPECT_TRUE(changed_cells().empty());
}

TEST_F(TextOutput, CursorHideAndShowKeepTheShape) {
    pc().CursorShape = 0x0B0C;
    hide_cursor();
    hide_cursor();
    EXPECT_EQ(pc().CursorShape, 0x2B0C);
    show_cursor();
    EXPECT_EQ(pc().CursorShape, 0x0B0C);
    show_cursor();
    EXPECT_EQ(pc().CursorShape, 0x0B0C);
    pc().CursorShape = 0xE607;  // bits 5..7 all set: show keeps only the low five
    show_cursor();
    EXPECT_EQ(pc().CursorShape, 0x0607);
    for (const std::string& entry : pc().Log) EXPECT_NE(entry, "cursor shape with wrong mode");
}

TEST_F(TextOutput, BeepChangesNoCell) {
    beep();
    EXPECT_EQ(pc().Beeps, 1);
    EXPECT_TRUE(changed_cells().empty());
    EXPECT_EQ(pc().CursorRow, 5);
}

TEST(FormatNumber, DecimalWithoutPadding) {
    const std::pair<int16_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {59, "59"}, {999, "999"}, {-5, "-5"}, {32767, "32767"}, {-32768, "-32768"},
    };
    for (const auto& [value, text] : cases) {
        uint8_t out[6];
        EXPECT_EQ(std::string(out, out + format_number(value, out)), text);
    }
}

}  // namespace
