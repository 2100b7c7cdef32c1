// The rules by which DOS reads a path, shared by every platform that resolves
// paths itself (the simulated PC and the terminal; real DOS resolves its own).
//
// dos_path_parts turns a counted name into a drive and the list of folder and
// file names it stands for, with "." and ".." applied; the platform then looks
// each part up in its own folders and asks dos_part_error and dos_found_error
// which DOS error, if any, the answer makes. The rules, as DOSBox answers them:
// - the name is cut to 79 bytes and ends at a zero byte (make_dos_name);
// - an empty name fails with 2, and so does one that begins with a blank;
// - "X:" names the drive; a letter with no drive, or no letter, fails with 3;
// - "\" and "/" separate parts; empty parts and "." are passed over, ".."
//   goes up one folder and "..." two, never above the root;
// - blanks that end a part, or stand just before its first dot, are cut
//   (DOS pads names with blanks, so they cannot be part of one);
// - a path without a leading separator starts in the drive's current directory.
#ifndef KESTA_PLATFORM_COMMON_DOS_PATH_H
#define KESTA_PLATFORM_COMMON_DOS_PATH_H

#include <stdint.h>

#include "core/dos/dos_error_codes.h"

enum : int16_t {
    DosDriveCount = 26,
    DosDirectoryMaxBytes = 63,  // a current directory, without drive and leading "\"
    DosPathMaxParts = 72,       // a 63-byte directory has at most 32 parts, a 79-byte name 39
    DosPathTextBytes = 160,     // the bytes of those parts with a zero byte after each
};

// What the platform knows of its drives when a path is read.
struct DosDriveState {
    uint8_t Default;                          // the default drive, 0 = A
    const uint8_t* Directory[DosDriveCount];  // each drive's current directory, zero-ended,
                                              // no leading "\"; null when there is no drive
};

// What the path is for: a file to open, a directory, or a program to load (a
// program that cannot be loaded, for whatever reason of its path, is 2).
enum class DosPathUse : uint8_t { File, Directory, Program };

// A path read by the rules: its drive and its parts, in order from the root.
struct DosPath {
    uint8_t Drive;
    uint8_t Count;
    uint8_t Start[DosPathMaxParts];  // where each part begins in Text; each ends with a zero byte
    uint8_t Length[DosPathMaxParts];
    uint8_t Text[DosPathTextBytes];
    int16_t Used;                    // bytes of Text in use
};

// Reads name (length bytes) by the rules into *out. Returns 0, or the DOS error
// the name fails with before any folder is looked at. A file use with no parts
// (the root) fails with 5, as DOS opens no folder as a file; a program use
// fails with 2 whatever the reason.
int16_t dos_path_parts(const DosDriveState& drives, const uint8_t* name, int16_t length,
                       DosPathUse use, DosPath* out);

// The error for part index of path when the platform looked it up: 0 when found
// and the walk may go on; 2 for a missing last part of a file, 3 for any other
// missing part or for a file standing where a folder must be.
int16_t dos_part_error(const DosPath& path, int index, DosPathUse use, bool found, bool is_directory);

// The error once every part was found: a folder opened as a file is 5; a file
// is no directory to change to (3), a folder that may not be entered is 5, and
// one whose DOS form (directory_bytes, no leading "\") is longer than 63 bytes
// is 3.
int16_t dos_found_error(DosPathUse use, bool is_directory, bool may_enter, int directory_bytes);

// True when directory (length bytes, parts separated by "\", no leading "\")
// reads back by the rules as the same parts: a home whose name does not (one
// ending in a blank, or "." and "..") cannot be returned to by that name.
bool dos_directory_reads_back(const uint8_t* directory, int length);

#endif
