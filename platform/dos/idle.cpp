// Idling at a pass's end: the DOS idle interrupt, the multiplex time-slice release, or HLT.
#include "platform/dos/idle.h"

#include "platform/dos/machine.h"

namespace dos {

namespace {

enum : uint16_t {
    KeyboardHead = 0x1A,  // BIOS data area: next key to read
    KeyboardTail = 0x1C,  // and the place of the next key to come
};

// The BIOS keyboard buffer holds a key.
bool key_waiting() { return peekw(0x40, KeyboardHead) != peekw(0x40, KeyboardTail); }

// Function 1680h of the multiplex interrupt releases the rest of the time slice
// under a multitasker (Windows, OS/2, a DPMI host); it answers AL = 0. DOS 2
// may leave the vector empty, so it is called only when it is set.
bool release_time_slice() {
    if (peekw(0, 0x2F * 4) == 0 && peekw(0, 0x2F * 4 + 2) == 0) return false;
    Regs r = regs(0x1680);
    intr<0x2F>(r);
    return low(r.ax) == 0;
}

// HLT waits for the next interrupt: a key, the mouse, or the timer (18.2 per
// second). It is used only when the timer interrupt is not masked at the
// interrupt controller, so that the wait always ends. The keyboard buffer is
// checked with interrupts off, and STI takes effect only after the HLT that
// follows it, so a key that came after the poll cannot be slept through.
// DOSBox leaves 1680h unanswered (AL stays 80h), so this is its path. Under a
// V86 monitor (EMM386) HLT traps to the monitor, which carries it out.
void halt_until_interrupt() {
    uint8_t mask;
    asm volatile("inb $0x21, %0" : "=a"(mask));
    if (mask & 1) return;
    disable_interrupts();
    if (!key_waiting()) {
        asm volatile("sti\n\thlt" ::: "memory");
    } else {
        enable_interrupts();
    }
}

}  // namespace

void idle_until_interrupt() {
    // A key typed ahead is the next pass's at once.
    if (key_waiting()) return;
    // The DOS idle interrupt: resident programs may do their background work.
    Regs r = regs(0);
    intr<0x28>(r);
    if (!release_time_slice()) halt_until_interrupt();
}

}  // namespace dos
