// CRITTSR.COM: a resident stand-in for a disk that is out, and a child that meets one.
//
//   CRITTSR hh n   install and stay resident (function 31h)
//   CRITTSR /R     raise a critical error by hand and log the answer
//   CRITTSR /W     log what the resident copy saw
//
// Installed, it puts a critical-error handler of its own in place, the one any
// program finds before the menu: it counts its calls and answers Ignore. It
// also hooks int 21h: the n-th call of function hh (hex) from then on raises a
// critical error first ("drive not ready" on C:, Fail allowed), through
// whatever int 24h handler is in force then, as DOS does when the disk is out.
// An answer of Fail makes that call fail with error 83 (fail on int 24h); a
// failed exec also comes back with the other registers, the segments and the
// stack changed, as DOS 2 leaves them. Any other answer lets the call go on.
//
// /R raises a critical error as the program that runs (int 24h with AH 38h,
// DI 2) and appends "answer=<AL>" to C:\CRIT.LOG. /W appends
// "raised=<strikes> answer=<AL of the last> original=<calls of its handler>".
#include "platform/dos/machine.h"
#include "core/dos_services.h"
#include "tests/dos/helpers/helper_io.h"

using namespace helper;

extern "C" {
char crit_signature[9] = "CRITTSR1";
uint8_t crit_function;
uint16_t crit_countdown;
uint8_t crit_strikes, crit_answer, crit_original_calls;
uint16_t crit_old21[2], crit_current24[2];  // offset, segment: the form ljmpw takes
uint8_t crit_stack[64];  // where a failed exec leaves the caller's stack
void crit_dos();
void crit_original();
extern char __paras[];
}

// The int 21h hook: only CS-relative data; every register but AX (and CF on
// a failed call) is kept.
asm(".text\n"
    ".globl crit_dos\n"
    "crit_dos:\n\t"
    "cmpb %cs:crit_function, %ah\n\t"
    "jne 8f\n\t"
    "cmpw $0, %cs:crit_countdown\n\t"
    "je 8f\n\t"
    "decw %cs:crit_countdown\n\t"
    "jnz 8f\n\t"
    "pushw %ax\n\t"
    "pushw %bx\n\t"
    "pushw %si\n\t"
    "pushw %di\n\t"
    "pushw %bp\n\t"
    "pushw %ds\n\t"
    "xorw %bx, %bx\n\t"
    "movw %bx, %ds\n\t"
    "movw 0x90, %bx\n\t"
    "movw %bx, %cs:crit_current24\n\t"
    "movw 0x92, %bx\n\t"
    "movw %bx, %cs:crit_current24+2\n\t"
    "movw $0x3802, %ax\n\t"      // disk error, DOS area, read; Fail, Retry, Ignore allowed; drive C
    "movw $0x0002, %di\n\t"      // drive not ready
    "xorw %si, %si\n\t"
    "xorw %bp, %bp\n\t"
    "pushfw\n\t"
    "lcallw *%cs:crit_current24\n\t"
    "movb %al, %cs:crit_answer\n\t"
    "incb %cs:crit_strikes\n\t"
    "popw %ds\n\t"
    "popw %bp\n\t"
    "popw %di\n\t"
    "popw %si\n\t"
    "popw %bx\n\t"
    "popw %ax\n\t"
    "cmpb $3, %cs:crit_answer\n\t"
    "jne 8f\n\t"
    "movw $83, %ax\n\t"
    "pushw %bp\n\t"
    "movw %sp, %bp\n\t"
    "orw $1, 6(%bp)\n\t"         // CF in the caller's flags
    "popw %bp\n\t"
    "cmpb $0x4B, %cs:crit_function\n\t"
    "jne 7f\n\t"
    // A failed exec leaves the caller's registers as DOS 2 does: every one
    // but CS:IP, flags and AX changed, the stack a different one.
    "movw %sp, %bx\n\t"
    "movw %ss:(%bx), %cx\n\t"
    "movw %ss:2(%bx), %dx\n\t"
    "movw %ss:4(%bx), %si\n\t"
    "cli\n\t"
    "movw %cs, %di\n\t"
    "movw %di, %ss\n\t"
    "movw $crit_stack+64, %sp\n\t"
    "pushw %si\n\t"
    "pushw %dx\n\t"
    "pushw %cx\n\t"
    "movw $0xDEAD, %bx\n\t"
    "movw %bx, %cx\n\t"
    "movw %bx, %dx\n\t"
    "movw %bx, %si\n\t"
    "movw %bx, %di\n\t"
    "movw %bx, %bp\n\t"
    "movw %bx, %ds\n\t"
    "movw %bx, %es\n"
    "7:\n\t"
    "iretw\n"
    "8:\n\t"
    "ljmpw *%cs:crit_old21\n");

// The handler every program finds: it only counts and answers Ignore.
asm(".text\n"
    ".globl crit_original\n"
    "crit_original:\n\t"
    "incb %cs:crit_original_calls\n\t"
    "movb $0, %al\n\t"
    "iretw\n");

namespace {

bool has_switch(char letter) {
    for (uint8_t i = 0; i + 1 < __psp.TailLength; ++i) {
        if (__psp.Tail[i] == '/' && (__psp.Tail[i + 1] | 0x20) == letter) return true;
    }
    return false;
}

void raise_by_hand() {
    uint32_t a = 0x3802, d = 0x0002;
    asm volatile("pushl %%ebp\n\tint $0x24\n\tpopl %%ebp" : "+a"(a), "+D"(d) : : "memory", "esi");
    Line line = {};
    add(line, "answer=");
    add_number(line, a & 0xFF);
    append_line("C:\\CRIT.LOG", line);
}

void write_resident_log() {
    const uint16_t segment = get_interrupt_vector(0x24).Segment;
    Line line = {};
    for (uint16_t i = 0; i < 8; ++i) {
        if (dos::peekb(segment, static_cast<uint16_t>(dos::near(crit_signature) + i)) != crit_signature[i]) {
            add(line, "no resident copy");
            append_line("C:\\CRIT.LOG", line);
            return;
        }
    }
    add(line, "raised=");
    add_number(line, dos::peekb(segment, dos::near(&crit_strikes)));
    add(line, " answer=");
    add_number(line, dos::peekb(segment, dos::near(&crit_answer)));
    add(line, " original=");
    add_number(line, dos::peekb(segment, dos::near(&crit_original_calls)));
    append_line("C:\\CRIT.LOG", line);
}

}  // namespace

extern "C" int dos_main() {
    if (has_switch('r')) {
        raise_by_hand();
        return 0;
    }
    if (has_switch('w')) {
        write_resident_log();
        return 0;
    }
    const uint8_t* tail = __psp.Tail;
    uint16_t length = __psp.TailLength, i = 0;
    while (i < length && tail[i] == ' ') ++i;
    while (i < length && hex_digit(tail[i]) != 0xFFFF) crit_function = static_cast<uint8_t>(crit_function << 4 | hex_digit(tail[i++]));
    while (i < length && tail[i] == ' ') ++i;
    while (i < length && tail[i] >= '0' && tail[i] <= '9') crit_countdown = static_cast<uint16_t>(crit_countdown * 10 + tail[i++] - '0');

    const InterruptVector old21 = get_interrupt_vector(0x21);
    crit_old21[0] = old21.Offset;
    crit_old21[1] = old21.Segment;
    dos::Regs r = dos::regs(0x2521);
    r.dx = dos::near(reinterpret_cast<const void*>(&crit_dos));
    dos::intr<0x21>(r);
    r = dos::regs(0x2524);
    r.dx = dos::near(reinterpret_cast<const void*>(&crit_original));
    dos::intr<0x21>(r);
    // DOS sets int 24h back from the prefix when a program ends, resident or
    // not: the prefix names this handler, so it stays in force.
    dos::pokew(dos::own_segment(), 0x12, dos::near(reinterpret_cast<const void*>(&crit_original)));
    dos::pokew(dos::own_segment(), 0x14, dos::own_segment());
    r = dos::regs(0x3100);
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__paras));
    dos::intr<0x21>(r);
    return 1;  // not reached
}
