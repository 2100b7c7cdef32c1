// Painting the background image, the status line, the titles and the page number.
#include "core/display/painters.h"

#include "core/menu_state.h"
#include "core/text.h"
#include "core/display/text_output.h"
#include "core/dos_services.h"

namespace {

enum : int16_t {
    StatusRow = 25,
    LeftTitleColumn = 9,
    RightTitleColumn = 48,
    LeftColumnEntries = 10,
    PageLabelColumn = 70,
    PageNumberColumn = 75,
    WorkCells = ScreenCells + 1,  // element 0 takes no part in a paint
};

// Grows ScreenWork to 2001 cells from DOS memory; false when there is none.
bool grow_screen_work() {
    const uint16_t paragraphs = (WorkCells * sizeof(ScreenCell) + 15) / 16;
    void* block = allocate_paragraphs(paragraphs);
    if (block == nullptr) return false;
    menu.ScreenWork.Cells = static_cast<ScreenCell*>(block);
    menu.ScreenWork.Count = WorkCells;
    return true;
}

void shrink_screen_work() {
    if (menu.ScreenWork.Cells != &menu.ScreenWork.Single) free_paragraphs(menu.ScreenWork.Cells);
    menu.ScreenWork.Cells = &menu.ScreenWork.Single;
    menu.ScreenWork.Count = 1;
}

}  // namespace

// A program run from the menu may have changed the cursor's scan lines or let
// attribute bit 7 blink where it was a bright background (or the reverse); each
// full paint puts the look the menu started with back.
void paint_background() {
    keep_console_look(menu.StartLook);
    if (grow_screen_work()) {
        ScreenCell* image = menu.ScreenWork.Cells + 1;
        decode_screen_image(menu.PackedScreen, image);
        if (menu.MonoMode) {
            for (int16_t i = 0; i < ScreenCells; ++i) {
                image[i] = static_cast<ScreenCell>((image[i] & 0x00FF) | 0x0700);
            }
        }
        show_screen_image(image);
    }
    const uint8_t colon = ':';
    uint8_t colour = menu.ColourScheme.StatusColour;
    print_at(StatusRow, 1, colour, &menu.HomeLocation.HomeDrive, 1);
    print_at(StatusRow, 2, colour, &colon, 1);
    print_at(StatusRow, 3, colour, menu.HomeLocation.HomeDirectory.Bytes,
             menu.HomeLocation.HomeDirectory.Length);
    shrink_screen_work();
}

void paint_menu_page() {
    uint8_t colour = menu.ColourScheme.TitleColour;
    for (int16_t k = 1; k <= PageEntries; ++k) {
        bool left = k <= LeftColumnEntries;
        int16_t row = static_cast<int16_t>(2 * (left ? k : k - LeftColumnEntries) + 2);
        print_at(row, left ? LeftTitleColumn : RightTitleColumn, colour,
                 menu.MenuTable.Entries[k].title, EntryFieldBytes);
    }
    static const uint8_t label[] = {'P', 'A', 'G', 'E', ' ', ' ', ' ', ' ', ' ', ' '};
    colour = menu.ColourScheme.PageLabelColour;
    print_at(StatusRow, PageLabelColumn, colour, label, sizeof label);
    uint8_t number[6];
    print_at(StatusRow, PageNumberColumn, colour, number, format_number(menu.CurrentPage, number));
}
