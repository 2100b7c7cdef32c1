// The int 24h stub, its install and restore, and the outcome of a guarded call.
#include "platform/dos/critical_error.h"

#include "core/dos/critical_error.h"

extern "C" {
// Written by the stub through CS, since DS is DOS's own while it runs.
volatile uint8_t kesta_crit_calls;
volatile uint8_t kesta_crit_code;
volatile uint8_t kesta_crit_answer;
uint8_t kesta_crit_fail_allowed;
// The handler that was in place before the outermost guard: offset, then
// segment, the form ljmpw takes.
uint16_t kesta_crit_previous[2];
void kesta_crit_stub();
}

// DOS enters with AH bit 3 set when Fail is an allowed answer and the device
// error code in the low byte of DI. AL carries the answer back: 0 Ignore, 3 Fail.
//
// The handler answers only for this program. While a launch holds it, it also
// stands while the interpreter runs: DOS's load-and-execute hands the child the
// vector in force (it keeps it at offset 12h of the child's prefix and sets it
// back when the child ends), and the load's own disk errors (the interpreter on
// a floppy that is out) must come here, before the child exists. So the stub
// first asks DOS for the current process (function 51h, which DOS 3 and later
// serve without a stack of their own at any time, and DOS 2 on the stack of
// the console calls 01h-0Ch, the ones a handler may make). While that
// is this program, the error is the menu's: during the load, DOS has not made
// the child current yet. For any other process (the interpreter, what it
// starts, a resident program that made itself current) the stub restores every
// register and jumps on to the handler that was in place before the menu's,
// which therefore sees exactly what DOS passed and answers as if the menu's
// handler were not there: the programs the menu starts keep DOS's handling.
asm(".text\n"
    ".globl kesta_crit_stub\n"
    "kesta_crit_stub:\n\t"
    "pushw %ax\n\t"
    "pushw %bx\n\t"
    "movb $0x51, %ah\n\t"
    "int $0x21\n\t"
    "movw %cs, %ax\n\t"
    "cmpw %ax, %bx\n\t"
    "popw %bx\n\t"
    "popw %ax\n\t"
    "je 2f\n\t"
    "ljmpw *%cs:kesta_crit_previous\n"
    "2:\n\t"
    "incb %cs:kesta_crit_calls\n\t"
    "pushw %ax\n\t"
    "movw %di, %ax\n\t"
    "movb %al, %cs:kesta_crit_code\n\t"
    "popw %ax\n\t"
    "movb $0, %al\n\t"
    "testb $0x08, %ah\n\t"
    "jz 1f\n\t"
    "cmpb $0, %cs:kesta_crit_fail_allowed\n\t"
    "je 1f\n\t"
    "movb $3, %al\n"
    "1:\n\t"
    "movb %al, %cs:kesta_crit_answer\n\t"
    "iretw\n");

namespace dos {

namespace {
bool version_known;
bool offers_fail;
int16_t holds;  // guards and launch holds standing; the vector is ours while > 0
}  // namespace

bool dos_offers_fail() {
    if (!version_known) {
        Regs r = regs(0x3000);
        intr<0x21>(r);
        uint8_t major = low(r.ax), minor = high(r.ax);
        offers_fail = major > 3 || (major == 3 && minor >= 10);
        version_known = true;
    }
    return offers_fail;
}

// The outermost hold saves the vector in force and puts the stub in place; the
// ones inside it find the stub there and leave the vector alone.
void hold_handler() {
    if (holds++ > 0) return;
    kesta_crit_fail_allowed = dos_offers_fail() ? 1 : 0;
    uint16_t seg, off;
    asm volatile(
        "pushw %%es\n\t"
        "movw $0x3524, %%ax\n\t"
        "int $0x21\n\t"
        "movw %%es, %w0\n\t"
        "popw %%es"
        : "=r"(seg), "=b"(off)
        :
        : "eax", "memory");
    kesta_crit_previous[0] = off;
    kesta_crit_previous[1] = seg;
    Regs r = regs(0x2524);
    r.dx = near(reinterpret_cast<const void*>(&kesta_crit_stub));
    intr<0x21>(r);
}

void release_handler() {
    if (holds <= 0 || --holds > 0) return;
    uint32_t off = kesta_crit_previous[0];
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w1, %%ds\n\t"
        "movw $0x2524, %%ax\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        : "+d"(off)
        : "r"(kesta_crit_previous[1])
        : "eax", "memory");
}

CriticalErrorGuard::CriticalErrorGuard() {
    hold_handler();
    kesta_crit_calls = 0;
    kesta_crit_code = 0;
    kesta_crit_answer = 0;
}

CriticalErrorGuard::~CriticalErrorGuard() { release_handler(); }

InterruptVector handler_before() { return {kesta_crit_previous[1], kesta_crit_previous[0]}; }

int16_t guarded_outcome(const Regs& r) {
    if (kesta_crit_calls != 0) {
        const int16_t dos_code = r.carry ? static_cast<int16_t>(r.ax) : int16_t{DosFailOnCriticalError};
        return map_critical_error(dos_code, kesta_crit_code);
    }
    return r.carry ? static_cast<int16_t>(r.ax) : 0;
}

CriticalErrorRecord critical_error_record() {
    return {kesta_crit_calls, kesta_crit_code, kesta_crit_answer};
}

uint8_t critical_error_enter(uint8_t ah, uint16_t di) {
    uint32_t a = static_cast<uint32_t>(ah) << 8, d = di;
    asm volatile("pushl %%ebp\n\tint $0x24\n\tpopl %%ebp" : "+a"(a), "+D"(d) : : "memory");
    return low(static_cast<uint16_t>(a));
}

}  // namespace dos

void hold_critical_error_handler() { dos::hold_handler(); }
void release_critical_error_handler() { dos::release_handler(); }
