// What DOS's parse-file-name (int 21h function 29h, AL = 01h) gives for a table
// of command-tail texts, measured in DOSBox 0.74 with PARSENAM.COM
// (tests/dos/helpers/parsenam.cpp). Each text, followed by 0Dh, is parsed twice
// as a program's two FCBs are filled: the second parse starts where the first
// stopped. The core tests hold the portable parse-name to this table, and the
// DOS tests hold DOSBox to it, so that the table stays what DOS really does.
//
// Cases where DOSBox answers otherwise and the portable parse-name deliberately
// does not follow it (it keeps DOS's documented rule instead):
//   - after "*" DOSBox stops the field: "ab*x.t*" gives AB?????? (3 bytes) and
//     then X.T?? (4); "A*B.C D" gives A??????? (2) and then B.C (3); "A.B*C D"
//     gives A.B?? (4) and then C (1). Here the rest of the field is passed
//     over: AB??????.T?? (7); A???????.C (5) and D; A.B?? (5) and D.
//   - after eight name characters (or three of the extension) DOSBox stops:
//     "LONGFILENAME.TEXT/x" gives LONGFILE (8) and then NAME.TEX (8);
//     "ABCDEFGHI.TXT Y" gives ABCDEFGH (8) and then I.TXT (5); "A.TXTX Y" gives
//     A.TXT (5) and then X (1). Here the extra characters are passed over:
//     LONGFILE.TEX (17); ABCDEFGH.TXT (13) and Y; A.TXT (6) and Y.
//   - DOSBox takes "\" into the name: "C:\GAMES\PLAY" gives drive 3 with
//     \GAMES\P (10) and then LAY (3). Here "\" ends the name, as in DOS.
//   - a drive that does not exist: DOSBox has no A:, so "A:B" leaves the drive
//     byte 0 and returns AL = FFh; it also reads "1:X" as a (bad) drive. The
//     non-DOS platforms have no drives to check, so a letter and a colon always
//     give the drive byte and "1:" is a name.
#ifndef KESTA_TESTS_CORE_PARSE_NAME_CASES_H
#define KESTA_TESTS_CORE_PARSE_NAME_CASES_H

#include <cstdint>

namespace parse_name_cases {

struct Fcb {
    uint8_t Drive;     // 0 = default, 1 = A
    const char* Name;  // 11 bytes: name and extension, blank-padded
    int Used;          // bytes the parse consumed
};

struct Case {
    const char* Text;  // without the closing 0Dh
    Fcb First, Second;
};

constexpr const char* Blank = "           ";

inline constexpr Case Cases[] = {
    // A run of separators: one is skipped, the next ends an empty name.
    {"X ;;Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X =+Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X ..Y", {0, "X          ", 1}, {0, Blank, 2}},
    {"X\t;;Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X\t=+Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X\t..Y", {0, "X          ", 1}, {0, Blank, 2}},
    {"X;;Y", {0, "X          ", 1}, {0, Blank, 1}},
    // Blanks are skipped after the one separator, not before it.
    {"X ;Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X\t;Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X =Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X :Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X ; Y", {0, "X          ", 1}, {0, Blank, 1}},
    {"X  ;  Y", {0, "X          ", 1}, {0, Blank, 2}},
    {"X , ;Y", {0, "X          ", 1}, {0, Blank, 1}},
    {" ;X", {0, Blank, 1}, {0, "X          ", 2}},
    {";;X", {0, Blank, 1}, {0, "X          ", 2}},
    {" ; ;X", {0, Blank, 1}, {0, Blank, 2}},
    {"  ;,=+:.game.exe x", {0, Blank, 2}, {0, Blank, 1}},
    {"X .Y", {0, "X          ", 1}, {0, "        Y  ", 3}},
    {";X", {0, "X          ", 2}, {0, Blank, 0}},
    {":X", {0, "X          ", 2}, {0, Blank, 0}},
    {".X", {0, "X          ", 2}, {0, Blank, 0}},
    {"A;B", {0, "A          ", 1}, {0, "B          ", 2}},
    {"A,B", {0, "A          ", 1}, {0, "B          ", 2}},
    {"A=B", {0, "A          ", 1}, {0, "B          ", 2}},
    {"A+B", {0, "A          ", 1}, {0, "B          ", 2}},
    {"A.TXT;B", {0, "A       TXT", 5}, {0, "B          ", 2}},
    {"\t\tX", {0, "X          ", 3}, {0, Blank, 0}},
    // Ordinary names, drives, wildcards, terminators.
    {"COPY A.TXT B.TXT", {0, "COPY       ", 4}, {0, "A       TXT", 6}},
    {" A.TXT B", {0, "A       TXT", 6}, {0, "B          ", 2}},
    {"c:readme.txt", {3, "README  TXT", 12}, {0, Blank, 0}},
    {"ABCDEFGH.TXT Y", {0, "ABCDEFGHTXT", 12}, {0, "Y          ", 2}},
    {"*.c", {0, "????????C  ", 3}, {0, Blank, 0}},
    {"X. Y", {0, "X          ", 2}, {0, "Y          ", 2}},
    {"PROG/S", {0, "PROG       ", 4}, {0, Blank, 0}},
    {"\"X\" Y", {0, Blank, 0}, {0, Blank, 0}},
    {"X[1] Y", {0, "X          ", 1}, {0, Blank, 0}},
    {"X|Y Z", {0, "X          ", 1}, {0, Blank, 0}},
    {"X<Y Z", {0, "X          ", 1}, {0, Blank, 0}},
    {"X>Y Z", {0, "X          ", 1}, {0, Blank, 0}},
    {"", {0, Blank, 0}, {0, Blank, 0}},
    {" ", {0, Blank, 1}, {0, Blank, 0}},
    {"\t", {0, Blank, 1}, {0, Blank, 0}},
};

}  // namespace parse_name_cases

#endif
