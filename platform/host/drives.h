// DOS drives on the host: drive letters as host folders, DOS paths as host paths.
#ifndef KESTA_TERMINAL_DRIVES_H
#define KESTA_TERMINAL_DRIVES_H

#include <stdint.h>

#include <string>

enum : int {
    DriveCount = 26,
    DosDirectoryMax = 63,  // a current directory without drive and leading "\"
    DosNameMax = 79,       // longest name that goes to DOS
    FirstHomeDrive = 7,    // H:, the first letter that may stand for a long home
};

// Drives and the current directory of each, as DOS keeps them.
struct DriveTable {
    std::string Root[DriveCount];        // host folder of each drive's root; empty: no drive
    std::string Directory[DriveCount];   // current directory, code page 437, no leading "\"
    std::string HostDirectory[DriveCount];  // the same folder as a host path
    int Default;                         // the default drive, 0 = A
};

// Whether a DOS path begins with the letter of a drive the table does not set
// up ("Q:\GAMES" without a Q:): DOS answers such a path as one it cannot find,
// and a tool can then name the drive as the reason.
bool names_missing_drive(const DriveTable& table, const uint8_t* path, int length);

// C: is "/"; spec ("D=/srv/games;E=/media/usb") adds drives. Entries that are
// not a letter, "=" and an absolute folder are skipped; C: stays "/".
void set_up_drives(DriveTable* table, const char* spec);

// Makes the drive whose root is the longest prefix of cwd the default, with the
// rest of cwd as its current directory. When that rest is longer than DOS allows,
// cannot be spelt in code page 437, or would not read back as the same folders
// by DOS's rules (a name that ends in a blank), the first free letter from H:
// on (else below H:) becomes a drive whose root is cwd itself. Returns the
// letter chosen ('C', 'H', ...), or 0 when every letter is taken.
char choose_home(DriveTable* table, const std::string& cwd);

// A DOS name resolved to the host.
struct HostPath {
    int Drive;
    std::string Host;       // absolute host path
    std::string Directory;  // DOS form under the drive's root, code page 437, no leading "\"
};

enum class PathKind : uint8_t { File, Directory, Program };  // as DosPathUse

// Resolves a name or path by the shared DOS path rules (platform/common/dos_path.h).
// A component that does not exist under its exact name is matched without
// regard to ASCII case. Returns 0 or the DOS error (2 no such file, 3 no such
// path or drive, 5 a folder opened as a file) for what kind names.
int16_t resolve_dos_path(const DriveTable& table, const uint8_t* name, int length, PathKind kind,
                         HostPath* out);

// Function 3Bh on the table: the path's drive gets the path as its current
// directory. Returns 0 or the DOS error; a folder this process may not enter
// (no search permission) is 5.
int16_t change_drive_directory(DriveTable* table, const uint8_t* path, int length);

#endif
