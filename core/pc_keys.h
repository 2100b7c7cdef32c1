// PC keys by name: the scan codes that int 16h returns in AH for the keys of a US
// keyboard, and the table of the printable ASCII characters' keys.
//
// The menu core, the terminal's key decoder, the companion and the DOS test
// helpers all speak of keys through these names. Freestanding: no library
// beyond <stdint.h>, so the core and the 16-bit DOS programs can include it.
#ifndef KESTA_PLATFORM_PC_KEYS_H
#define KESTA_PLATFORM_PC_KEYS_H

#include <stdint.h>

// The keys of the main block. A letter key's code is also the code of Alt and
// that letter (which comes with character 0); Ctrl and a letter keeps it too.
enum : uint8_t {
    ScanEscape = 0x01,
    Scan1 = 0x02, Scan2 = 0x03, Scan3 = 0x04, Scan4 = 0x05, Scan5 = 0x06,
    Scan6 = 0x07, Scan7 = 0x08, Scan8 = 0x09, Scan9 = 0x0A, Scan0 = 0x0B,
    ScanMinus = 0x0C, ScanEquals = 0x0D, ScanBackspace = 0x0E, ScanTab = 0x0F,
    ScanQ = 0x10, ScanW = 0x11, ScanE = 0x12, ScanR = 0x13, ScanT = 0x14,
    ScanY = 0x15, ScanU = 0x16, ScanI = 0x17, ScanO = 0x18, ScanP = 0x19,
    ScanLeftBracket = 0x1A, ScanRightBracket = 0x1B, ScanEnter = 0x1C,
    ScanA = 0x1E, ScanS = 0x1F, ScanD = 0x20, ScanF = 0x21, ScanG = 0x22,
    ScanH = 0x23, ScanJ = 0x24, ScanK = 0x25, ScanL = 0x26,
    ScanSemicolon = 0x27, ScanQuote = 0x28, ScanBackquote = 0x29, ScanBackslash = 0x2B,
    ScanZ = 0x2C, ScanX = 0x2D, ScanC = 0x2E, ScanV = 0x2F, ScanB = 0x30,
    ScanN = 0x31, ScanM = 0x32,
    ScanComma = 0x33, ScanPeriod = 0x34, ScanSlash = 0x35,
    ScanSpace = 0x39,

    // The keypad keys that are no cursor key (the cursor keys share their codes
    // with the keypad: Home is keypad 7, and so on).
    ScanKeypadStar = 0x37,
    ScanKeypadMinus = 0x4A,
    ScanKeypadCentre = 0x4C,  // keypad 5
    ScanKeypadPlus = 0x4E,

    // Cursor and editing keys, plain (Shift gives the same codes).
    ScanHome = 0x47, ScanUp = 0x48, ScanPageUp = 0x49, ScanLeft = 0x4B, ScanRight = 0x4D,
    ScanEnd = 0x4F, ScanDown = 0x50, ScanPageDown = 0x51, ScanInsert = 0x52, ScanDelete = 0x53,

    // The same with Ctrl, and with Alt (enhanced keyboard).
    ScanCtrlHome = 0x77, ScanCtrlUp = 0x8D, ScanCtrlPageUp = 0x84, ScanCtrlLeft = 0x73,
    ScanCtrlRight = 0x74, ScanCtrlEnd = 0x75, ScanCtrlDown = 0x91, ScanCtrlPageDown = 0x76,
    ScanCtrlInsert = 0x92, ScanCtrlDelete = 0x93,

    ScanAltHome = 0x97, ScanAltUp = 0x98, ScanAltPageUp = 0x99, ScanAltLeft = 0x9B,
    ScanAltRight = 0x9D, ScanAltEnd = 0x9F, ScanAltDown = 0xA0, ScanAltPageDown = 0xA1,
    ScanAltInsert = 0xA2, ScanAltDelete = 0xA3,

    // The function keys. F1..F10 of each set are consecutive codes, and so are F11
    // and F12.
    ScanF1 = 0x3B, ScanF2 = 0x3C, ScanF3 = 0x3D, ScanF4 = 0x3E, ScanF5 = 0x3F,
    ScanF6 = 0x40, ScanF7 = 0x41, ScanF8 = 0x42, ScanF9 = 0x43, ScanF10 = 0x44,
    ScanF11 = 0x85, ScanF12 = 0x86,
    ScanShiftF1 = 0x54, ScanShiftF2 = 0x55, ScanShiftF3 = 0x56, ScanShiftF4 = 0x57, ScanShiftF5 = 0x58,
    ScanShiftF6 = 0x59, ScanShiftF7 = 0x5A, ScanShiftF8 = 0x5B, ScanShiftF9 = 0x5C, ScanShiftF10 = 0x5D,
    ScanShiftF11 = 0x87, ScanShiftF12 = 0x88,
    ScanCtrlF1 = 0x5E, ScanCtrlF2 = 0x5F, ScanCtrlF3 = 0x60, ScanCtrlF4 = 0x61, ScanCtrlF5 = 0x62,
    ScanCtrlF6 = 0x63, ScanCtrlF7 = 0x64, ScanCtrlF8 = 0x65, ScanCtrlF9 = 0x66, ScanCtrlF10 = 0x67,
    ScanCtrlF11 = 0x89, ScanCtrlF12 = 0x8A,
    ScanAltF1 = 0x68, ScanAltF2 = 0x69, ScanAltF3 = 0x6A, ScanAltF4 = 0x6B, ScanAltF5 = 0x6C,
    ScanAltF6 = 0x6D, ScanAltF7 = 0x6E, ScanAltF8 = 0x6F, ScanAltF9 = 0x70, ScanAltF10 = 0x71,
    ScanAltF11 = 0x8B, ScanAltF12 = 0x8C,

    // Alt and a key of the top row, 1..9, 0, "-" and "=": the key's own code plus
    // AltTopRowOffset (Alt-1 is 78h).
    AltTopRowOffset = 0x76,
    ScanAlt1 = Scan1 + AltTopRowOffset,
    ScanAltEquals = ScanEquals + AltTopRowOffset,

    // Other Alt keys of the enhanced keyboard.
    ScanAltKeypadSlash = 0xA4,
    ScanAltTab = 0xA5,  // Shift-Tab is ScanTab with character 0
    ScanAltKeypadEnter = 0xA6,
};

// The key of each printable ASCII character 20h..7Eh on a US keyboard; a shifted
// character is on its key's code.
inline constexpr uint8_t FirstPrintable = 0x20;
inline constexpr uint8_t LastPrintable = 0x7E;
inline constexpr uint8_t PrintableScan[LastPrintable - FirstPrintable + 1] = {
    ScanSpace, Scan1, ScanQuote, Scan3, Scan4, Scan5, Scan7, ScanQuote,                 //   ! " # $ % & '
    Scan9, Scan0, Scan8, ScanEquals, ScanComma, ScanMinus, ScanPeriod, ScanSlash,       // ( ) * + , - . /
    Scan0, Scan1, Scan2, Scan3, Scan4, Scan5, Scan6, Scan7,                             // 0 1 2 3 4 5 6 7
    Scan8, Scan9, ScanSemicolon, ScanSemicolon, ScanComma, ScanEquals, ScanPeriod, ScanSlash,  // 8 9 : ; < = > ?
    Scan2, ScanA, ScanB, ScanC, ScanD, ScanE, ScanF, ScanG,                             // @ A B C D E F G
    ScanH, ScanI, ScanJ, ScanK, ScanL, ScanM, ScanN, ScanO,                             // H I J K L M N O
    ScanP, ScanQ, ScanR, ScanS, ScanT, ScanU, ScanV, ScanW,                             // P Q R S T U V W
    ScanX, ScanY, ScanZ, ScanLeftBracket, ScanBackslash, ScanRightBracket, Scan6, ScanMinus,  // X Y Z [ \ ] ^ _
    ScanBackquote, ScanA, ScanB, ScanC, ScanD, ScanE, ScanF, ScanG,                     // ` a b c d e f g
    ScanH, ScanI, ScanJ, ScanK, ScanL, ScanM, ScanN, ScanO,                             // h i j k l m n o
    ScanP, ScanQ, ScanR, ScanS, ScanT, ScanU, ScanV, ScanW,                             // p q r s t u v w
    ScanX, ScanY, ScanZ, ScanLeftBracket, ScanBackslash, ScanRightBracket, ScanBackquote,  // x y z { | } ~
};

// The scan code of a printable ASCII character, 0 for any other byte.
constexpr uint8_t printable_scan(uint8_t character) {
    return character >= FirstPrintable && character <= LastPrintable
               ? PrintableScan[character - FirstPrintable]
               : 0;
}

#endif
