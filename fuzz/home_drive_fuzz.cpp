// Fuzzes how kesta finds its home on the drives of KESTA_DRIVES: for any
// KESTA_DRIVES text and any home folder, after set_up_drives and choose_home,
// the way the menu goes back home (the home drive's letter, then "\" and the
// drive's current directory) lands on the home itself, the same device and
// inode, or choose_home refused the home because no letter was left. Never a
// different folder.
//
// The home is made under a temporary folder on each run and removed after; a
// few folders that differ from likely homes only in case, blanks or dots wait
// there beforehand, so that a name which reads back wrongly finds one of them.
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/host/drives.h"

namespace {

std::string base;  // the temporary folder; every home lies under it

enum : size_t { HomeBytesMax = 200, HomePartsMax = 8 };

bool same_folder(const std::string& path, const struct stat& home) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == home.st_dev &&
           info.st_ino == home.st_ino;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kesta-home-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr, "a temporary folder");
    char real[PATH_MAX];
    FUZZ_CHECK(realpath(pattern, real) != nullptr, "the temporary folder has a name");
    base = real;
    for (const char* folder : {"a", "A", "ab", "AB", "a b", "a.b", "A.B", "a\xC3\xA9", "MENU", "MENU/a", "MENU/A"})
        FUZZ_CHECK(mkdir((base + "/" + folder).c_str(), 0755) == 0, "a neighbour folder");
    atexit([] {
        std::string command = "rm -rf '" + base + "'";
        if (system(command.c_str()) != 0) {}
    });
    return 0;
}

// Input: the KESTA_DRIVES text, in which "*" stands for the temporary folder;
// then a zero byte and the home's path under the temporary folder ("/" between
// folders, at most 200 bytes and 8 folders).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
    if (zero == nullptr) return 0;
    std::string spec;
    for (const uint8_t* p = data; p < zero; ++p) {
        if (*p == '*') spec += base;
        else spec += static_cast<char>(*p);
    }
    const std::string relative(reinterpret_cast<const char*>(zero + 1), size - (zero + 1 - data));
    if (relative.size() > HomeBytesMax || relative.find('\0') != std::string::npos) return 0;

    // The home, folder by folder; only the folders made here are removed after.
    std::string home = base;
    std::vector<std::string> made;
    size_t parts = 0, start = 0;
    bool usable = true;
    while (start <= relative.size() && usable) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == "." || part == "..") continue;
        if (++parts > HomePartsMax) break;
        home += "/" + part;
        if (mkdir(home.c_str(), 0755) == 0) made.push_back(home);
        else usable = errno == EEXIST;
    }
    struct stat home_info;
    usable = usable && stat(home.c_str(), &home_info) == 0 && S_ISDIR(home_info.st_mode);

    if (usable) {
        // What getcwd gives when kesta starts in the home.
        char real[PATH_MAX];
        FUZZ_CHECK(realpath(home.c_str(), real) != nullptr, "the home has a name");
        const std::string cwd = real;

        DriveTable table;
        set_up_drives(&table, spec.c_str());
        FUZZ_CHECK(table.Root[2] == "/", "C: is the host's root");
        char letter = choose_home(&table, cwd);
        if (letter == 0) {
            for (int d = 0; d < DriveCount; ++d)
                FUZZ_CHECK(!table.Root[d].empty(), "the home is refused only when every letter is taken");
        } else {
            const int drive = letter - 'A';
            FUZZ_CHECK(drive >= 0 && drive < DriveCount && drive == table.Default, "the home drive is the default");
            FUZZ_CHECK(!table.Root[drive].empty(), "the home drive exists");
            const std::string directory = table.Directory[drive];
            FUZZ_CHECK(directory.size() <= DosDirectoryMax, "the home's DOS name fits in 63 bytes");
            FUZZ_CHECK(same_folder(table.HostDirectory[drive], home_info), "the home drive starts in the home");

            // Away to the root, and back the way the menu returns after a program.
            const uint8_t root[] = {'\\'};
            FUZZ_CHECK(change_drive_directory(&table, root, 1) == 0, "the home drive's root can be entered");
            const std::string back = "\\" + directory;
            int16_t error = change_drive_directory(&table, reinterpret_cast<const uint8_t*>(back.data()),
                                                   static_cast<int>(back.size()));
            FUZZ_CHECK(error == 0, "the home drive's current directory can be entered again");
            FUZZ_CHECK(table.Default == drive, "the default drive stays the home drive");
            FUZZ_CHECK(same_folder(table.HostDirectory[drive], home_info), "the way back leads to the home itself");
        }
    }
    for (size_t i = made.size(); i-- > 0;) rmdir(made[i].c_str());
    return 0;
}
