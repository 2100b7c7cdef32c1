// Entry directories resolved with the terminal platform's own drive rules.
#include "tools/page/page_directory.h"

#include "platform/host/drives.h"

std::vector<std::string> unresolved_directories(const PageContents& page, const std::string& home,
                                                const char* drives_spec) {
    std::vector<std::string> problems;
    DriveTable drives;
    set_up_drives(&drives, drives_spec);
    choose_home(&drives, home);
    for (int e = 0; e < PageEntries; ++e) {
        const MenuEntry& entry = page.Entries[e];
        if (entry_is_empty(entry)) continue;
        DriveTable table = drives;
        // select_drive: (first byte AND 1Fh) - 1, when that drive exists.
        int drive = (entry.directory[0] & 0x1F) - 1;
        if (drive >= 0 && drive < DriveCount && !table.Root[drive].empty()) table.Default = drive;
        HostPath found;
        int16_t error = resolve_dos_path(table, entry.directory, EntryFieldBytes, PathKind::Directory, &found);
        if (error == 0) continue;
        std::string shown = field_as_shown(entry.directory);
        std::string why;
        if (names_missing_drive(table, entry.directory, EntryFieldBytes)) {
            if (drives_spec == nullptr) continue;
            why = "names a drive that KESTA_DRIVES does not set up";
        } else {
            why = "is no folder here";
        }
        problems.push_back(std::string("entry ") + static_cast<char>('a' + e) + ": directory \"" + shown +
                           "\" " + why + "; the entry would do nothing");
    }
    return problems;
}
