// SETSTRAT.COM n: sets DOS's memory allocation strategy (function 5801h; 0 first fit, 2 last fit).
#include "platform/dos/machine.h"

extern "C" int dos_main() {
    uint16_t strategy = 0;
    for (uint8_t i = 0; i < __psp.TailLength; ++i) {
        uint8_t c = __psp.Tail[i];
        if (c >= '0' && c <= '9') strategy = static_cast<uint16_t>(strategy * 10 + (c - '0'));
    }
    dos::Regs r = dos::regs(0x5801);
    r.bx = strategy;
    dos::intr<0x21>(r);
    return r.carry ? 1 : 0;
}
