// The mouse hit map: region boundaries and which button chooses the page.
#include <gtest/gtest.h>

#include "core/hit_map.h"
#include "core/pc_keys.h"
#include "tests/core/fixture.h"

namespace {

struct Click {
    int16_t row, column;
    int16_t key, scan;  // what KeyCode and ScanCode hold afterwards
};

// KeyCode and ScanCode start as 1 and 2, so "no hit" shows as 1 and 2.
TEST(HitMap, RegionBoundaries) {
    const Click cases[] = {
        {4, 1, 1, 2},    {4, 2, 'a', 2},   {4, 39, 'a', 2},  {4, 40, 1, 2},   {4, 41, 'k', 2},
        {4, 79, 'k', 2}, {4, 80, 1, 2},    {22, 20, 'j', 2}, {22, 60, 1, 2},  {16, 79, 'q', 2},
        {18, 41, 1, 2},  {18, 2, 'h', 2},  {5, 10, 1, 2},    {3, 10, 1, 2},   {23, 50, 1, 2},
        {19, 20, 1, 2},  {19, 41, 's', 2}, {19, 61, 's', 2}, {19, 62, 'x', 2}, {19, 79, 'x', 2},
        {21, 41, '!', 2}, {21, 61, '!', 2}, {21, 62, 1, ScanLeft}, {21, 79, 1, ScanLeft}, {21, 80, 1, 2},
        {26, 10, 1, 2},  {25, 80, 1, 2},
    };
    for (const Click& c : cases) {
        menu = MenuState{};
        menu.KeyCode = 1;
        menu.ScanCode = 2;
        menu.LeftPresses = 1;
        menu.MouseRow = c.row;
        menu.MouseColumn = c.column;
        apply_hit_map();
        EXPECT_EQ(menu.CellIndex, (c.row - 1) * 80 + c.column);
        EXPECT_EQ(menu.KeyCode, c.key) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(menu.ScanCode, c.scan) << "row " << c.row << " column " << c.column;
    }
}

TEST(HitMap, PageButtonGoesBackOnALeftPress) {
    const int16_t cases[][3] = {{1, 0, ScanLeft}, {0, 1, ScanRight}, {2, 3, ScanLeft}};  // left, right, scan code
    for (const auto& c : cases) {
        menu = MenuState{};
        menu.LeftPresses = c[0];
        menu.RightPresses = c[1];
        menu.MouseRow = 21;
        menu.MouseColumn = 70;
        apply_hit_map();
        EXPECT_EQ(menu.ScanCode, c[2]);
        EXPECT_EQ(menu.KeyCode, 0);
    }
}

TEST(HitMap, RightPressOnAnEntryIsTheSameAsALeftOne) {
    menu = MenuState{};
    menu.RightPresses = 1;
    menu.MouseRow = 6;
    menu.MouseColumn = 50;
    apply_hit_map();
    EXPECT_EQ(menu.KeyCode, 'l');
}

}  // namespace
