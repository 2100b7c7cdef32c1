// The menu table: the 17 entries of the page on screen, and the page file layout.
#ifndef KESTA_PAGES_MENU_TABLE_H
#define KESTA_PAGES_MENU_TABLE_H

#include <stdint.h>

enum : int16_t {
    EntryFieldBytes = 30,   // title, directory and command are 30 raw bytes each
    EntryBytes = 90,
    PageEntries = 17,       // entries 1..17; entry 0 is never loaded or shown
    TableEntries = 18,
    PageFileBytes = 1530,   // the first 17 * 90 bytes of a page file
    FirstPage = 1,
    LastPage = 999,
};

// One menu entry, laid out as in a page file: three fixed 30-byte fields, no
// terminator, taken whole by every user.
struct MenuEntry {
    uint8_t title[EntryFieldBytes];
    uint8_t directory[EntryFieldBytes];
    uint8_t command[EntryFieldBytes];
};

static_assert(sizeof(MenuEntry) == EntryBytes, "a menu entry is 90 bytes");

// Entries 0..17 one after another; a page file's first 1530 bytes fill 1..17.
struct MenuTable {
    MenuEntry Entries[TableEntries];
};

static_assert(sizeof(MenuTable) == 1620, "the menu table is 18 entries");

#endif
