// The entry launcher: drive, directory, command, then home and a full repaint.
#include "core/launch/entry_launcher.h"

#include "core/dos_calls.h"
#include "core/menu_state.h"
#include "core/mouse_pointer.h"
#include "core/display/painters.h"
#include "core/display/text_output.h"
#include "core/launch/command.h"
#include "core/dos_services.h"

namespace {

// Drive number of a letter: upper and lower case name the same drive. A byte
// that is no letter gives a number that names no drive.
uint8_t drive_number(uint8_t letter) { return static_cast<uint8_t>((letter & 0x1F) - 1); }

}  // namespace

void launch_entry(int16_t code) {
    guarded_hide();
    menu.EntryIndex = static_cast<int16_t>(code - FirstEntryCode + 1);
    const MenuEntry& entry = menu.MenuTable.Entries[menu.EntryIndex];
    clear_screen();
    // A disk that is out anywhere on the way (the entry's drive, the
    // interpreter's, the home's) fails the launch quietly: no DOS prompt the
    // menu cannot see, no abort of the menu.
    hold_critical_error_handler();
    select_drive(drive_number(entry.directory[0]));
    enter_directory(entry.directory, EntryFieldBytes);
    show_cursor();
    if (menu.DosError == 0) run_command(entry.command, EntryFieldBytes);
    return_home();
    release_critical_error_handler();
    paint_background();
    paint_menu_page();
    guarded_show();
}

void return_home() {
    select_drive(drive_number(menu.HomeLocation.HomeDrive));
    enter_directory(menu.HomeLocation.HomeDirectory.Bytes, menu.HomeLocation.HomeDirectory.Length);
}
