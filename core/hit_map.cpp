// The 21 click regions of the menu screen, tested in order.
#include "core/hit_map.h"

#include "core/menu_state.h"
#include "core/pc_keys.h"

namespace {

enum : uint8_t { PageButton = 0 };
enum : int16_t { ScanPreviousPage = ScanLeft, ScanNextPage = ScanRight };

// CellIndex of a cell: 1..2000 row by row, from rows and columns counted from 1.
constexpr int16_t cell(int16_t row, int16_t column) {
    return static_cast<int16_t>((row - 1) * ScreenColumns + column);
}
constexpr HitRegion left_entry(int16_t k) { return {cell(2 * k + 2, 2), cell(2 * k + 2, 39), uint8_t('a' + k - 1)}; }
constexpr HitRegion right_entry(int16_t k) { return {cell(2 * k + 2, 41), cell(2 * k + 2, 79), uint8_t('k' + k - 1)}; }

// Entries 1..10 on the left, 11..17 on the right, then the four buttons.
constexpr HitRegion Regions[] = {
    left_entry(1),  left_entry(2),  left_entry(3),  left_entry(4),  left_entry(5),
    left_entry(6),  left_entry(7),  left_entry(8),  left_entry(9),  left_entry(10),
    right_entry(1), right_entry(2), right_entry(3), right_entry(4), right_entry(5),
    right_entry(6), right_entry(7),
    {cell(19, 41), cell(19, 61), 's'},
    {cell(21, 41), cell(21, 61), '!'},
    {cell(19, 62), cell(19, 79), 'x'},
    {cell(21, 62), cell(21, 79), PageButton},
};

}  // namespace

void apply_hit_map() {
    menu.CellIndex = cell(menu.MouseRow, menu.MouseColumn);
    for (const HitRegion& region : Regions) {
        if (menu.CellIndex < region.First || menu.CellIndex > region.Last) continue;
        if (region.Code == PageButton) {
            menu.ScanCode = menu.LeftPresses != 0 ? ScanPreviousPage : ScanNextPage;
        } else {
            menu.KeyCode = region.Code;
        }
        return;
    }
}
