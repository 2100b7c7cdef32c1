// NOSTATE.COM: stays resident in front of the mouse driver and answers its
// function 15h (the size of the driver's state) with BX = 0, as a driver that
// knows the reset but not 15h does; every other function goes on to the
// driver. A menu or companion that uses the mouse only when the driver answers
// 15h then leaves it alone.
#include "platform/dos/machine.h"
#include "core/dos_services.h"

extern "C" {
uint16_t nostate_old33[2];  // offset, segment: the form ljmpw takes
void nostate_mouse();
extern char __paras[];
}

asm(".globl nostate_mouse\n"
    "nostate_mouse:\n\t"
    "cmpw $0x15, %ax\n\t"
    "jne 1f\n\t"
    "xorw %bx, %bx\n\t"
    "iretw\n"
    "1:\n\t"
    "ljmpw *%cs:nostate_old33\n");

extern "C" int dos_main() {
    const InterruptVector old33 = get_interrupt_vector(0x33);
    nostate_old33[0] = old33.Offset;
    nostate_old33[1] = old33.Segment;
    dos::Regs r = dos::regs(0x2533);
    r.dx = dos::near(reinterpret_cast<const void*>(nostate_mouse));
    dos::intr<0x21>(r);  // DS is this program's segment
    r = dos::regs(0x3100);
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__paras));
    dos::intr<0x21>(r);
    return 1;  // not reached
}
