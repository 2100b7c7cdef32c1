// The page file loader: one presence test, one open, one read straight into the table.
#include "core/pages/page_loader.h"

#include "core/dos_calls.h"
#include "core/menu_state.h"
#include "core/program_end.h"
#include "core/text.h"
#include "core/dos_services.h"

void load_page() {
    uint8_t* table = reinterpret_cast<uint8_t*>(&menu.MenuTable);
    for (uint16_t i = 0; i < sizeof menu.MenuTable; ++i) table[i] = 0;

    uint8_t name[6];
    int16_t name_length = format_number(menu.CurrentPage, name);
    if (!file_present(name, name_length)) return;

    open_data_file(name, name_length);
    if (menu.DosError != 0) end_program_failed(name, name_length, PageFileBytes);
    read_data_file(reinterpret_cast<uint8_t*>(&menu.MenuTable.Entries[1]), PageFileBytes);
    if (menu.DosError != 0) end_program_failed(name, name_length, PageFileBytes);
    close_handle(menu.FileHandle);
}
