// KEEPTSR.COM n: ends and stays resident with n paragraphs (function 31h), as a
// large resident program started from a menu entry would.
#include "platform/dos/machine.h"
#include "tests/dos/helpers/helper_io.h"

extern "C" int dos_main() {
    const uint16_t paragraphs = helper::tail_number();
    dos::Regs r = dos::regs(0x3100);
    r.dx = paragraphs;
    dos::intr<0x21>(r);
    return 1;  // not reached
}
