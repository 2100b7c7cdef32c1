// SETMODE.COM: leaves the screen in another video state, as a game might.
//   SETMODE hh   video mode hh (hex: 13 is 320 x 200 graphics, 1 is 40 x 25 text)
//   SETMODE Pn   display page n
//   SETMODE 50   80 x 50 text (the 8 x 8 font in mode 3)
#include "platform/dos/machine.h"

extern "C" int dos_main() {
    const uint8_t* tail = __psp.Tail;
    uint16_t length = __psp.TailLength, i = 0, value = 0;
    while (i < length && tail[i] == ' ') ++i;
    bool page = i < length && (tail[i] == 'P' || tail[i] == 'p');
    if (page) ++i;
    for (; i < length && tail[i] != ' ' && tail[i] != '\r'; ++i) {
        uint8_t c = tail[i];
        value = static_cast<uint16_t>(value << 4 | (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10));
    }
    dos::Regs r = dos::regs(0);
    if (page) {
        r.ax = static_cast<uint16_t>(0x0500 | (value & 0xFF));
    } else if (value == 0x50) {
        r.ax = 0x1112;  // load the 8 x 8 font: 50 rows
    } else {
        r.ax = static_cast<uint16_t>(value & 0xFF);
    }
    dos::intr<0x10>(r);
    return 0;
}
