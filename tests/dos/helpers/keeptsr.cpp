// KEEPTSR.COM n: ends and stays resident with n paragraphs (function 31h), as a
// large resident program started from a menu entry would.
#include "platform/dos/machine.h"

extern "C" int dos_main() {
    uint16_t paragraphs = 0;
    for (uint8_t i = 0; i < __psp.TailLength; ++i) {
        uint8_t c = __psp.Tail[i];
        if (c >= '0' && c <= '9') paragraphs = static_cast<uint16_t>(paragraphs * 10 + (c - '0'));
    }
    dos::Regs r = dos::regs(0x3100);
    r.dx = paragraphs;
    dos::intr<0x21>(r);
    return 1;  // not reached
}
