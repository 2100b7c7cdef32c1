// The painters: background, status line, titles and page number, in both schemes.
#include <gtest/gtest.h>

#include "core/display/painters.h"
#include "core/pages/page_loader.h"
#include "tests/core/fixture.h"

namespace {

class Painters : public MenuTest {
protected:
    void start_in(const std::string& tail) {
        sim::set_command_tail(tail);
        ASSERT_EQ(run(start_up), -1);
    }
    void paint() { ASSERT_EQ(run([] { paint_background(); paint_menu_page(); }), -1); }
};

TEST_F(Painters, ColourSchemeKeepsTheImageAttributes) {
    sim::write_file("C:\\MENU\\1", page_file({{"Editor", "C:\\", "EDIT"}}));
    start_in("");
    ASSERT_EQ(run(load_page), -1);
    paint();
    std::vector<uint16_t> background = sample_background();
    EXPECT_EQ(pc().Video[80 * 2], background[80 * 2]);  // row 3 untouched by any text
    EXPECT_EQ(sim::row_text(25, 1, 7), "C:\\MENU");
    EXPECT_EQ(sim::attribute_at(25, 1), 11);
    EXPECT_EQ(sim::attribute_at(25, 7), 11);
    EXPECT_EQ(pc().Video[80 * 24 + 7], background[80 * 24 + 7]);  // column 8 is the image again
    EXPECT_EQ(sim::row_text(4, 9, 30), "Editor" + std::string(24, ' '));
    EXPECT_EQ(sim::attribute_at(4, 9), 14);
    EXPECT_EQ(sim::attribute_at(4, 38), 14);
    EXPECT_EQ(pc().Video[80 * 3 + 38], background[80 * 3 + 38]);  // column 39
    EXPECT_EQ(sim::row_text(25, 70, 10), "PAGE 1    ");
    EXPECT_EQ(sim::attribute_at(25, 70), 13);
    EXPECT_EQ(sim::attribute_at(25, 79), 13);
    EXPECT_EQ(pc().Video[80 * 24 + 79], background[80 * 24 + 79]);
    expect_stored_screen("painters_colour");
}

TEST_F(Painters, MonoModeGreysTheImageAndWhitensTheTitles) {
    start_in("/mo");
    ASSERT_EQ(run(load_page), -1);
    paint();
    std::vector<uint16_t> background = sample_background();
    for (int i = 0; i < 2000; ++i) {
        if (i / 80 == 24 || (i / 80) % 2 == 1) continue;  // rows with text of ours
        ASSERT_EQ(pc().Video[i], (background[i] & 0xFF) | 0x0700) << "cell " << i;
    }
    EXPECT_EQ(sim::attribute_at(25, 1), 7);
    EXPECT_EQ(sim::attribute_at(25, 70), 7);
    EXPECT_EQ(sim::attribute_at(4, 9), 15);
    EXPECT_EQ(sim::attribute_at(16, 77), 15);
    expect_stored_screen("painters_mono");
}

TEST_F(Painters, EmptyPageShowsBlankTitleAreasInTitleColour) {
    start_in("");
    ASSERT_EQ(run(load_page), -1);
    paint();
    for (int k = 1; k <= 17; ++k) {
        int row = k <= 10 ? 2 * k + 2 : 2 * (k - 10) + 2;
        int column = k <= 10 ? 9 : 48;
        for (int c = column; c < column + 30; ++c) {
            ASSERT_EQ(pc().Video[(row - 1) * 80 + c - 1], 0x0E00) << "entry " << k;
        }
    }
    EXPECT_EQ(sim::character_at(18, 48), 'R');  // right-hand rows 18.. stay the image's
}

TEST_F(Painters, PageNumberOverwritesTheLongerOne) {
    start_in("");
    paint();
    const std::pair<int16_t, const char*> cases[] = {{10, "PAGE 10   "}, {9, "PAGE 9    "}, {999, "PAGE 999  "}};
    for (const auto& [page, shown] : cases) {
        menu.CurrentPage = page;
        ASSERT_EQ(run(paint_menu_page), -1);
        EXPECT_EQ(sim::row_text(25, 70, 10), shown);
    }
}

TEST_F(Painters, TitlesAreWrittenWholeZeroBytesIncluded) {
    start_in("");
    std::string title("AB\0CD", 5);
    title.resize(30, '\0');
    std::copy(title.begin(), title.end(), menu.MenuTable.Entries[11].title);
    ASSERT_EQ(run(paint_menu_page), -1);
    EXPECT_EQ(sim::row_text(4, 48, 30), title);
}

TEST_F(Painters, RootHomeShowsDriveColonBackslash) {
    pc().Drives['C'].Directory = "";
    sim::write_file("C:\\Screen.VX", screen_file(sample_background()));
    start_in("");
    paint();
    EXPECT_EQ(sim::row_text(25, 1, 3), "C:\\");
    EXPECT_EQ(pc().Video[80 * 24 + 3], sample_background()[80 * 24 + 3]);
}

TEST_F(Painters, WorkAreaIsGivenBackAfterEveryPaint) {
    start_in("");
    paint();
    paint();
    EXPECT_EQ(pc().LiveBlocks, 0);
    EXPECT_EQ(menu.ScreenWork.Count, 1);
    EXPECT_EQ(menu.ScreenWork.Cells, &menu.ScreenWork.Single);
}

TEST_F(Painters, NoMemoryMeansNoImageButTheStatusLine) {
    start_in("");
    pc().AllocationFails = true;
    ASSERT_EQ(run(paint_background), -1);
    EXPECT_EQ(sim::row_text(25, 1, 7), "C:\\MENU");
    EXPECT_EQ(pc().Video[0], 0x0720);
    EXPECT_EQ(events({"screen image"}).size(), 0u);
    EXPECT_EQ(menu.ScreenWork.Count, 1);
}

}  // namespace
