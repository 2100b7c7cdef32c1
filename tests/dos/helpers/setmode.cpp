// SETMODE.COM: leaves the screen in another video state, as a game might. Each
// word of the tail is one step, carried out in order:
//   hh      video mode hh (hex: 13 is 320 x 200 graphics, 1 is 40 x 25 text)
//   Pn      display page n
//   50      80 x 50 text (the 8 x 8 font in mode 3)
//   Chhhh   cursor shape hhhh (int 10h 01h; 2000h hides the cursor)
//   B0, B1  attribute bit 7 as bright background (0) or blinking (1): int 10h 1003h
//   W       writes "Wnn" rows in attribute 1Eh over every row below row 25
//           that the BIOS data area counts (nn: the row, from 26)
#include "platform/dos/machine.h"
#include "tests/dos/helpers/helper_io.h"

namespace {

uint16_t hex_value(const uint8_t* tail, uint16_t& i, uint16_t length) {
    uint16_t value = 0;
    for (; i < length && tail[i] != ' ' && tail[i] != '\r'; ++i) {
        value = static_cast<uint16_t>(value << 4 | helper::hex_digit(tail[i]));
    }
    return value;
}

void write_lower_rows() {
    uint16_t rows = static_cast<uint16_t>(dos::peekb(0x40, 0x84) + 1);
    for (uint16_t row = 25; row < rows; ++row) {
        uint16_t number = static_cast<uint16_t>(row + 1);
        uint8_t text[3] = {'W', static_cast<uint8_t>('0' + number / 10), static_cast<uint8_t>('0' + number % 10)};
        for (uint16_t column = 0; column < 80; ++column) {
            uint16_t cell = static_cast<uint16_t>(0x1E00 | text[column % 3]);
            dos::pokew(0xB800, static_cast<uint16_t>((row * 80 + column) * 2), cell);
        }
    }
}

}  // namespace

extern "C" int dos_main() {
    const uint8_t* tail = __psp.Tail;
    uint16_t length = __psp.TailLength, i = 0;
    for (;;) {
        while (i < length && tail[i] == ' ') ++i;
        if (i >= length || tail[i] == '\r') break;
        uint8_t word = static_cast<uint8_t>(tail[i] | 0x20);
        dos::Regs r = dos::regs(0);
        if (word == 'w') {
            ++i;
            write_lower_rows();
            continue;
        }
        if (word == 'p' || word == 'c' || word == 'b') ++i;
        uint16_t value = hex_value(tail, i, length);
        if (word == 'p') {
            r.ax = static_cast<uint16_t>(0x0500 | (value & 0xFF));
        } else if (word == 'c') {
            r.ax = 0x0100;
            r.cx = value;
        } else if (word == 'b') {
            r.ax = 0x1003;
            r.bx = value & 1;
        } else if (value == 0x50) {
            r.ax = 0x1112;  // load the 8 x 8 font: 50 rows
        } else {
            r.ax = static_cast<uint16_t>(value & 0xFF);
        }
        dos::intr<0x10>(r);
    }
    return 0;
}
