// Fuzzes the host mapping of DOS paths with any 30-byte directory field, on a
// small folder tree of drives C: and D:. A change of directory either fails and
// changes nothing, or lands on a folder inside the drive whose DOS name fits.
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/host/drives.h"
#include "codepage/cp437_text.h"

namespace {

std::string tree;  // the temporary folder that holds the drives
DriveTable drives;

// Current directories of C: the cases start from: the root, a plain folder, and
// one so deep that little more fits in the 63 bytes DOS allows.
const char* const Starts[] = {"", "MENU", "DEEP\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\\LEVEL3LEVEL3"};

bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string real(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool inside(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// The host path a DOS directory names under a drive's root.
std::string host_of(const std::string& root, const std::string& dos) {
    if (dos.empty()) return root;
    std::string path = root + "/" + cp437_name_to_utf8(reinterpret_cast<const uint8_t*>(dos.data()),
                                                        static_cast<int>(dos.size()));
    for (size_t i = root.size() + 1; i < path.size(); ++i)
        if (path[i] == '\\') path[i] = '/';
    return path;
}

bool same_table(const DriveTable& a, const DriveTable& b) {
    for (int d = 0; d < DriveCount; ++d)
        if (a.Root[d] != b.Root[d] || a.Directory[d] != b.Directory[d] || a.HostDirectory[d] != b.HostDirectory[d])
            return false;
    return a.Default == b.Default;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kesta-dos-path-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr, "a temporary folder");
    tree = real(pattern);
    namespace fs = std::filesystem;
    for (const char* folder : {"c/MENU", "c/GAMES/SUB", "c/Mixed Case", "c/a b", "c/\xC3\x84rger",
                               "c/DEEP/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/LEVEL3LEVEL3/X", "d/APPS"})
        fs::create_directories(tree + "/" + folder);
    for (const char* file : {"c/MENU/1", "c/GAMES/PLAY.EXE"}) fclose(fopen((tree + "/" + file).c_str(), "w"));
    for (int d = 0; d < DriveCount; ++d) drives.Root[d].clear();
    drives.Root[2] = tree + "/c";
    drives.Root[3] = tree + "/d";
    for (int d = 0; d < DriveCount; ++d) drives.HostDirectory[d] = drives.Root[d];
    drives.Default = 2;
    atexit([] { std::error_code ignored; std::filesystem::remove_all(tree, ignored); });
    return 0;
}

// Input: one byte choosing the current directory of C: and the default drive,
// then the 30 bytes of the field (zero bytes after a short input).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    DriveTable before = drives;
    before.Default = (data[0] & 4) ? 3 : 2;
    before.Directory[2] = Starts[data[0] % 3];
    before.HostDirectory[2] = host_of(before.Root[2], before.Directory[2]);
    uint8_t* field = new uint8_t[30];  // exactly the field: reading past it is a report
    memset(field, 0, 30);
    memcpy(field, data + 1, size - 1 < 30 ? size - 1 : 30);

    DriveTable table = before;
    int16_t error = change_drive_directory(&table, field, 30);
    FUZZ_CHECK(error == 0 || error == 2 || error == 3 || error == 15, "a DOS error code");
    if (error != 0) {
        FUZZ_CHECK(same_table(table, before), "a failed change changes nothing");
    } else {
        int changed = -1;
        for (int d = 0; d < DriveCount; ++d) {
            if (table.Directory[d] == before.Directory[d] && table.HostDirectory[d] == before.HostDirectory[d])
                continue;
            FUZZ_CHECK(changed < 0, "one drive's directory changes");
            changed = d;
        }
        for (int drive = 0; drive < DriveCount; ++drive) {
            if (table.Root[drive].empty()) continue;
            const std::string& dos = table.Directory[drive];
            FUZZ_CHECK(dos.size() <= DosDirectoryMax, "a current directory fits in 63 bytes");
            FUZZ_CHECK(dos.empty() || (dos[0] != '\\' && dos.back() != '\\'), "no leading or trailing \\");
            FUZZ_CHECK(is_folder(table.HostDirectory[drive]), "the current directory is a folder");
            FUZZ_CHECK(table.HostDirectory[drive] == host_of(table.Root[drive], dos), "host and DOS name agree");
            FUZZ_CHECK(inside(real(table.HostDirectory[drive]), real(table.Root[drive])), "the folder is inside its drive");
        }
        FUZZ_CHECK(table.Default == before.Default, "a change of directory keeps the default drive");
    }

    // The same field as a file name: whatever it resolves to lies inside its drive.
    HostPath file;
    if (resolve_dos_path(before, field, 30, PathKind::File, &file) == 0) {
        FUZZ_CHECK(inside(file.Host, before.Root[file.Drive]), "a resolved file is inside its drive");
        FUZZ_CHECK(file.Host == host_of(before.Root[file.Drive], file.Directory), "host and DOS name agree");
    }
    delete[] field;
    return 0;
}
