// The int 24h stub, its install and restore, and the outcome of a guarded call.
#include "platform/dos/critical_error.h"

#include "platform/common/critical_error.h"

extern "C" {
// Written by the stub through CS, since DS is DOS's own while it runs.
volatile uint8_t kesta_crit_calls;
volatile uint8_t kesta_crit_code;
volatile uint8_t kesta_crit_answer;
uint8_t kesta_crit_fail_allowed;
void kesta_crit_stub();
}

// DOS enters with AH bit 3 set when Fail is an allowed answer and the device
// error code in the low byte of DI. AL carries the answer back: 0 Ignore, 3 Fail.
asm(".text\n"
    ".globl kesta_crit_stub\n"
    "kesta_crit_stub:\n\t"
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

CriticalErrorGuard::CriticalErrorGuard() {
    kesta_crit_fail_allowed = dos_offers_fail() ? 1 : 0;
    kesta_crit_calls = 0;
    kesta_crit_code = 0;
    kesta_crit_answer = 0;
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
    OldSegment = seg;
    OldOffset = off;
    Regs r = regs(0x2524);
    r.dx = near(reinterpret_cast<const void*>(&kesta_crit_stub));
    intr<0x21>(r);
}

CriticalErrorGuard::~CriticalErrorGuard() {
    uint32_t off = OldOffset;
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w1, %%ds\n\t"
        "movw $0x2524, %%ax\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        : "+d"(off)
        : "r"(OldSegment)
        : "eax", "memory");
}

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
