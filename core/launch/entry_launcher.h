// Running a menu entry in its own drive and directory, and the way back home.
#ifndef KESTA_LAUNCH_ENTRY_LAUNCHER_H
#define KESTA_LAUNCH_ENTRY_LAUNCHER_H

#include <stdint.h>

#include "core/pages/menu_table.h"

// The CommandCodes of the entries: "a" for entry 1 to "q" for entry 17.
enum : int16_t {
    FirstEntryCode = 'a',
    LastEntryCode = FirstEntryCode + PageEntries - 1,
};

// For the CommandCode "a".."q": clears the screen, selects the entry's drive and
// directory, runs its command when the directory could be entered, returns home
// and repaints the whole menu.
void launch_entry(int16_t code);

// Selects HomeDrive and changes to HomeDirectory; the outcome goes to DosError.
void return_home();

#endif
