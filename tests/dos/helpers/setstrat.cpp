// SETSTRAT.COM n: sets DOS's memory allocation strategy (function 5801h; 0 first fit, 2 last fit).
#include "platform/dos/machine.h"
#include "tests/dos/helpers/helper_io.h"

extern "C" int dos_main() {
    const uint16_t strategy = helper::tail_number();
    dos::Regs r = dos::regs(0x5801);
    r.bx = strategy;
    dos::intr<0x21>(r);
    return r.carry ? 1 : 0;
}
