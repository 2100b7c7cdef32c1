// LATEKEYS.COM ticks key ...: a resident program that puts keys into the BIOS
// keyboard buffer while the next program runs, one every ticks timer ticks
// (18.2 per second). Keys are hex key words, scan code in the high byte
// (3B00 is F1, 2D78 is "x"). It hooks int 1Ch and stays resident (function 31h).
// A key that does not fit is tried again one interval later.
#include "platform/dos/machine.h"
#include "core/dos_services.h"
#include "tests/dos/helpers/helper_io.h"

extern "C" {
uint16_t late_interval, late_countdown, late_count, late_next;
uint16_t late_keys[32];
uint16_t late_old_vector[2];  // offset, segment: the form ljmpw takes
void late_timer();
extern char __paras[];
}

// The timer hook: only CS-relative data, a few registers, then on to the old handler.
asm(".text\n"
    ".globl late_timer\n"
    "late_timer:\n\t"
    "pushw %ax\n\t"
    "pushw %bx\n\t"
    "pushw %si\n\t"
    "pushw %ds\n\t"
    "decw %cs:late_countdown\n\t"
    "jnz 9f\n\t"
    "movw %cs:late_interval, %ax\n\t"
    "movw %ax, %cs:late_countdown\n\t"
    "movw %cs:late_next, %si\n\t"
    "cmpw %cs:late_count, %si\n\t"
    "jae 9f\n\t"
    "shlw $1, %si\n\t"
    "movw %cs:late_keys(%si), %ax\n\t"
    "movw $0x40, %bx\n\t"
    "movw %bx, %ds\n\t"
    "movw 0x1C, %bx\n\t"        // the tail
    "leaw 2(%bx), %si\n\t"
    "cmpw 0x82, %si\n\t"         // past the buffer's end: wrap to its start
    "jb 1f\n\t"
    "movw 0x80, %si\n"
    "1:\n\t"
    "cmpw 0x1A, %si\n\t"         // next == head: full
    "je 9f\n\t"
    "movw %ax, (%bx)\n\t"
    "movw %si, 0x1C\n\t"
    "incw %cs:late_next\n"
    "9:\n\t"
    "popw %ds\n\t"
    "popw %si\n\t"
    "popw %bx\n\t"
    "popw %ax\n\t"
    "ljmpw *%cs:late_old_vector\n");

extern "C" int dos_main() {
    const uint8_t* tail = __psp.Tail;
    uint16_t length = __psp.TailLength, i = 0;
    while (i < length && tail[i] == ' ') ++i;
    while (i < length && tail[i] >= '0' && tail[i] <= '9') late_interval = static_cast<uint16_t>(late_interval * 10 + tail[i++] - '0');
    while (i < length && late_count < 32) {
        while (i < length && tail[i] == ' ') ++i;
        if (i == length) break;
        uint16_t key = 0;
        while (i < length && helper::hex_digit(tail[i]) != 0xFFFF) key = static_cast<uint16_t>(key << 4 | helper::hex_digit(tail[i++]));
        late_keys[late_count++] = key;
        while (i < length && tail[i] != ' ') ++i;
    }
    if (late_interval == 0 || late_count == 0) return 1;
    late_countdown = late_interval;

    const InterruptVector old_timer = get_interrupt_vector(0x1C);
    late_old_vector[0] = old_timer.Offset;
    late_old_vector[1] = old_timer.Segment;
    dos::Regs r = dos::regs(0x251C);
    r.dx = dos::near(reinterpret_cast<const void*>(&late_timer));
    dos::intr<0x21>(r);  // DS is this program's segment
    r = dos::regs(0x3100);
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__paras));
    dos::intr<0x21>(r);
    return 1;  // not reached
}
