// STUFFKEY.COM: puts keys into the BIOS keyboard buffer for the next program to read.
//
//   STUFFKEY [/B] key ... [@file]
//
// Keys: "text" (each character with its US scan code), a single character,
// ENTER ESC TAB BKSP SPACE UP DOWN LEFT RIGHT HOME END PGUP PGDN INS DEL,
// F1..F12, SNAP (SNAPTSR's marker), ALT-x, #hhhh (a raw key word, scan code
// in the high byte), or BREAK: what the BIOS does on Ctrl-Break (the key word
// 0000h, bit 7 of 0040:0071 set, int 1Bh, where DOS notes a break of its own).
// @file reads more keys, in the same syntax, from a file. /B first moves the
// buffer to 0040:0200..0040:0400 (255 keys) -- room that DOSBox leaves unused.
// Errorlevel: the number of keys that did not fit.
#include "platform/dos/machine.h"
#include "core/pc_keys.h"
#include "tests/dos/helpers/helper_io.h"

namespace {

enum : uint16_t { Bda = 0x40, Head = 0x1A, Tail = 0x1C, Start = 0x80, End = 0x82 };

uint16_t stuffed, lost;
uint8_t file_text[4096];

struct Named {
    const char* Name;
    uint16_t Key;
};
// A key word as int 16h returns it: scan code high, character low.
constexpr uint16_t key_word(uint8_t scan, uint8_t character = 0) {
    return static_cast<uint16_t>(scan << 8 | character);
}
const Named named_keys[] = {
    {"ENTER", key_word(ScanEnter, 0x0D)}, {"ESC", key_word(ScanEscape, 0x1B)},
    {"TAB", key_word(ScanTab, 0x09)},     {"BKSP", key_word(ScanBackspace, 0x08)},
    {"SPACE", key_word(ScanSpace, ' ')},  {"UP", key_word(ScanUp)},
    {"DOWN", key_word(ScanDown)},         {"LEFT", key_word(ScanLeft)},
    {"RIGHT", key_word(ScanRight)},       {"HOME", key_word(ScanHome)},
    {"END", key_word(ScanEnd)},           {"PGUP", key_word(ScanPageUp)},
    {"PGDN", key_word(ScanPageDown)},     {"INS", key_word(ScanInsert)},
    {"DEL", key_word(ScanDelete)},        {"F1", key_word(ScanF1)},
    {"F2", key_word(ScanF2)},             {"F3", key_word(ScanF3)},
    {"F4", key_word(ScanF4)},             {"F5", key_word(ScanF5)},
    {"F6", key_word(ScanF6)},             {"F7", key_word(ScanF7)},
    {"F8", key_word(ScanF8)},             {"F9", key_word(ScanF9)},
    {"F10", key_word(ScanF10)},           {"F11", key_word(ScanF11)},
    {"F12", key_word(ScanF12)},
    {"SNAP", 0xFE00},  // SNAPTSR's marker: the screen is copied when it is asked for
};

void stuff(uint16_t key) {
    dos::disable_interrupts();
    uint16_t tail = dos::peekw(Bda, Tail);
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= dos::peekw(Bda, End)) next = dos::peekw(Bda, Start);
    if (next == dos::peekw(Bda, Head)) {
        ++lost;
    } else {
        dos::pokew(Bda, tail, key);
        dos::pokew(Bda, Tail, next);
        ++stuffed;
    }
    dos::enable_interrupts();
}

// A character with its key's scan code; DEL (7Fh) is the Backspace key's.
uint16_t char_key(uint8_t c) {
    if (c == 0x7F) return key_word(ScanBackspace, c);
    return key_word(printable_scan(c), c);
}

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

bool same_word(const uint8_t* word, uint16_t length, const char* name) {
    uint16_t i = 0;
    for (; i < length && name[i] != 0; ++i) {
        if (upper(word[i]) != static_cast<uint8_t>(name[i])) return false;
    }
    return i == length && name[i] == 0;
}

int hex_digit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = upper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void stuff_keys(const uint8_t* text, uint16_t length, int depth);

// One token without blanks: a named key, ALT-x, #hhhh, @file or one character.
void stuff_word(const uint8_t* word, uint16_t length, int depth) {
    if (word[0] == '@' && length > 1 && depth == 0) {
        char name[80];
        uint16_t n = 0;
        for (uint16_t i = 1; i < length && n < 79; ++i) name[n++] = static_cast<char>(word[i]);
        name[n] = 0;
        int16_t handle = helper::open_read(name);
        if (handle < 0) return;
        uint16_t got = helper::read(handle, file_text, sizeof file_text);
        helper::close(handle);
        stuff_keys(file_text, got, depth + 1);
        return;
    }
    if (word[0] == '#' && length == 5) {
        uint16_t key = 0;
        for (uint16_t i = 1; i < 5; ++i) key = static_cast<uint16_t>(key << 4 | hex_digit(word[i]));
        stuff(key);
        return;
    }
    if (same_word(word, length, "BREAK")) {
        stuff(0x0000);
        dos::pokeb(Bda, 0x71, static_cast<uint8_t>(dos::peekb(Bda, 0x71) | 0x80));
        asm volatile("pushl %%ebp\n\tint $0x1B\n\tpopl %%ebp" ::: "memory", "cc");
        return;
    }
    if (length == 5 && same_word(word, 4, "ALT-")) {
        stuff(static_cast<uint16_t>(char_key(static_cast<uint8_t>(word[4] | 0x20)) & 0xFF00));
        return;
    }
    for (const Named& key : named_keys) {
        if (same_word(word, length, key.Name)) {
            stuff(key.Key);
            return;
        }
    }
    if (length == 1) stuff(char_key(word[0]));
}

void stuff_keys(const uint8_t* text, uint16_t length, int depth) {
    uint16_t i = 0;
    while (i < length) {
        uint8_t c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < length && text[i] != c) stuff(char_key(text[i++]));
            ++i;
        } else {
            uint16_t start = i;
            while (i < length && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
                   text[i] != '\n') {
                ++i;
            }
            if (same_word(text + start, i - start, "/B")) {
                dos::disable_interrupts();
                dos::pokew(Bda, Start, 0x200);
                dos::pokew(Bda, End, 0x400);
                dos::pokew(Bda, Head, 0x200);
                dos::pokew(Bda, Tail, 0x200);
                dos::enable_interrupts();
            } else {
                stuff_word(text + start, i - start, depth);
            }
        }
    }
}

}  // namespace

extern "C" int dos_main() {
    stuff_keys(__psp.Tail, __psp.TailLength, 0);
    helper::Line line = {};
    helper::add(line, "STUFFKEY: ");
    helper::add_number(line, stuffed);
    helper::add(line, " keys stuffed, ");
    helper::add_number(line, lost);
    helper::add(line, " did not fit\r\n");
    helper::write(1, line.Bytes, line.Length);
    return lost;
}
