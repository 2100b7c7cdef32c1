// DOS path cases that every platform must answer alike. The answers are what
// DOSBox gives for the same calls through the DOS build (tests/dos runs this
// table there as PATHCASE.COM); the simulated PC and the terminal run it too.
//
// Where DOSBox's answer comes from its own quirks rather than DOS, the
// platforms keep DOS's rule and the case is left out: DOSBox drops blanks
// inside a name ("C:\\T EN.DAT" opens TEN.DAT), cuts names to 8.3
// ("TEN.DATX" opens TEN.DAT), refuses bytes from 80h on and "," (error 3), and
// a second dot in a name (error 2). Host names are longer than 8.3 and may
// hold any of these.
//
// The drive under test is C:, holding BIN\CMD.COM, SUB\DEEP and TEN.DAT (all
// names in capitals, as DOS reports them). Q: is no drive. Each case first
// makes C: the default drive with Start as its current directory.
#ifndef KESTA_TESTS_COMMON_DOS_PATH_CASES_H
#define KESTA_TESTS_COMMON_DOS_PATH_CASES_H

#include <stdint.h>

enum class PathCall : uint8_t {
    Open,         // open_for_reading
    ChangeDir,    // change_directory, then current_directory
    Exec,         // execute_program with an empty tail (Path ends at its zero byte)
};

struct DosPathCase {
    PathCall Call;
    const char* Start;      // current directory of C: before the call ("" the root)
    const char* Path;       // the name handed over
    int16_t Length;         // its length; -1 for up to its zero byte
    int16_t Error;          // the DOS error the call gives, 0 success
    const char* Directory;  // after a change: C:'s current directory; null to skip
};

// 34 and 35 "." components: the name is 78 and 80 bytes long.
#define KESTA_DOTS_17 ".\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\"
#define KESTA_DOTS_34 KESTA_DOTS_17 KESTA_DOTS_17

const DosPathCase DosPathCases[] = {
    // Files: case, "/" and "\\", ".", "..", "..." and empty parts.
    {PathCall::Open, "", "C:\\BIN\\CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "", "c:\\bin\\cmd.com", -1, 0, nullptr},
    {PathCall::Open, "", "C:/BIN/CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\BIN\\\\CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\BIN\\.\\CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\SUB\\..\\BIN\\CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\..\\BIN\\CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\SUB\\DEEP\\...\\TEN.DAT", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\BIN\\...\\TEN.DAT", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\BIN\\CMD.COM\\", -1, 0, nullptr},
    // Blanks: those that end a name or its first part are cut; a leading one fails.
    {PathCall::Open, "", "C:\\BIN\\CMD.COM ", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\BIN\\CMD.COM    ", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\BIN \\CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\TEN .DAT", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\TEN.DAT \\", -1, 0, nullptr},
    {PathCall::Open, "", "C: \\TEN.DAT", -1, 0, nullptr},
    {PathCall::Open, "", " C:\\TEN.DAT", -1, 2, nullptr},
    {PathCall::Open, "", "  TEN.DAT", -1, 2, nullptr},
    {PathCall::Open, "", " \\TEN.DAT", -1, 2, nullptr},
    {PathCall::Open, "", "   ", -1, 2, nullptr},
    // The end: a zero byte, or byte 79.
    {PathCall::Open, "", "C:\\TEN.DAT\0junk", 15, 0, nullptr},
    {PathCall::Open, "", "C:\\" KESTA_DOTS_34 "TEN.DAT", -1, 0, nullptr},
    {PathCall::Open, "", "C:\\" KESTA_DOTS_34 ".\\TEN.DAT", -1, 2, nullptr},
    {PathCall::Open, "", "", 0, 3, nullptr},
    // Relative names start in the drive's current directory.
    {PathCall::Open, "BIN", "CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "BIN", "C:CMD.COM", -1, 0, nullptr},
    {PathCall::Open, "BIN", "..\\TEN.DAT", -1, 0, nullptr},
    {PathCall::Open, "BIN", "\\TEN.DAT", -1, 0, nullptr},
    // Failures.
    {PathCall::Open, "", "C:\\BIN\\NOFILE.COM", -1, 2, nullptr},
    {PathCall::Open, "", "C:\\NODIR\\CMD.COM", -1, 3, nullptr},
    {PathCall::Open, "", "C:\\TEN.DAT\\X", -1, 3, nullptr},
    {PathCall::Open, "", "Q:\\X", -1, 3, nullptr},
    {PathCall::Open, "", "Q:X", -1, 3, nullptr},
    {PathCall::Open, "", "1:\\TEN.DAT", -1, 3, nullptr},
    {PathCall::Open, "", "C:\\BIN", -1, 5, nullptr},
    {PathCall::Open, "", "C:\\", -1, 5, nullptr},
    {PathCall::Open, "", "C:", -1, 5, nullptr},
    // Directories.
    {PathCall::ChangeDir, "", "C:\\SUB\\DEEP", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "", "c:\\sub\\deep", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "", "C:\\SUB\\DEEP    ", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "", "C:\\SUB\\DEEP\\", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "", "C:\\SUB\\DEEP\\\\", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "", "C:\\SUB\\\\DEEP", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "", "C:\\SUB \\DEEP", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "", "C:\\SUB\\..\\..", -1, 0, ""},
    {PathCall::ChangeDir, "SUB", "DEEP", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "SUB", "DEEP ", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "SUB", "C:DEEP", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "SUB\\DEEP", "..", -1, 0, "SUB"},
    {PathCall::ChangeDir, "SUB\\DEEP", "...", -1, 0, ""},
    {PathCall::ChangeDir, "SUB\\DEEP", ".", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "SUB\\DEEP", "\\", -1, 0, ""},
    {PathCall::ChangeDir, "SUB\\DEEP", "C:", -1, 0, "SUB\\DEEP"},
    {PathCall::ChangeDir, "SUB", "C:.", -1, 0, "SUB"},
    {PathCall::ChangeDir, "SUB", "C:\\", -1, 0, ""},
    {PathCall::ChangeDir, "SUB", "C:\\TEN.DAT", -1, 3, "SUB"},
    {PathCall::ChangeDir, "SUB", "C:\\BIN\\CMD.COM\\", -1, 3, "SUB"},
    {PathCall::ChangeDir, "SUB", "C:\\NOSUCH", -1, 3, "SUB"},
    {PathCall::ChangeDir, "SUB", "Q:\\", -1, 3, "SUB"},
    {PathCall::ChangeDir, "SUB", "Q:", -1, 3, "SUB"},
    {PathCall::ChangeDir, "SUB", "   ", -1, 2, "SUB"},
    {PathCall::ChangeDir, "SUB", " DEEP", -1, 2, "SUB"},
    {PathCall::ChangeDir, "SUB", "  DEEP", -1, 2, "SUB"},
    {PathCall::ChangeDir, "SUB", "\0DEEP", 5, 2, "SUB"},
    {PathCall::Open, "", "\0TEN.DAT", 8, 2, nullptr},
    // Programs (CMD.COM is a lone "ret"): every failure to load is 2.
    {PathCall::Exec, "", "C:\\BIN\\CMD.COM", -1, 0, nullptr},
    {PathCall::Exec, "", "c:\\bin\\cmd.com", -1, 0, nullptr},
    {PathCall::Exec, "", "C:\\BIN\\CMD.COM ", -1, 0, nullptr},
    {PathCall::Exec, "BIN", "CMD.COM", -1, 0, nullptr},
    {PathCall::Exec, "", "C:\\BIN\\NOFILE.COM", -1, 2, nullptr},
    {PathCall::Exec, "", "C:\\NODIR\\CMD.COM", -1, 2, nullptr},
    {PathCall::Exec, "", "Q:\\CMD.COM", -1, 2, nullptr},
    {PathCall::Exec, "", "C:\\BIN", -1, 2, nullptr},
    {PathCall::Exec, "", " C:\\BIN\\CMD.COM", -1, 2, nullptr},
};

const int DosPathCaseCount = sizeof DosPathCases / sizeof DosPathCases[0];

#endif
