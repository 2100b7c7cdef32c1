// CPUCHECK.COM: runs the processor check of the start-up code (crt0) as every
// DOS program of the build meets it, and writes what it found to standard output:
//   CPUCHECK      "386 or later", "286" or "8086", then "flags kept" when FLAGS
//                 are the same after the check as before it, else both values
//   CPUCHECK /R   jumps to the refusal that an older processor gets: the line
//                 from int 21h 09h, errorlevel 1
#include "platform/dos/machine.h"
#include "tests/dos/helpers/helper_io.h"

extern "C" int dos_main() {
    if (__psp.TailLength >= 2 && __psp.Tail[1] == '/' && (__psp.Tail[2] | 0x20) == 'r') {
        asm volatile("jmp crt_cpu_refuse");
        __builtin_unreachable();
    }
    // The check is 16-bit code: a 16-bit near call, which it ends with a 16-bit ret.
    uint16_t found, before, after;
    asm volatile(
        "pushfw\n\t"
        "popw %%bx\n\t"
        "callw crt_cpu_class\n\t"
        "pushfw\n\t"
        "popw %%dx"
        : "=a"(found), "=b"(before), "=d"(after)
        :
        : "ecx", "cc", "memory");
    helper::Line line = {};
    const uint8_t cpu = static_cast<uint8_t>(found);
    if (cpu == 3) {
        helper::add(line, "386 or later");
    } else if (cpu == 2) {
        helper::add(line, "286");
    } else if (cpu == 0) {
        helper::add(line, "8086");
    } else {
        helper::add(line, "class ");
        helper::add_number(line, cpu);
    }
    if (before == after) {
        helper::add(line, ", flags kept");
    } else {
        helper::add(line, ", flags ");
        helper::add_hex(line, before, 4);
        helper::add(line, " became ");
        helper::add_hex(line, after, 4);
    }
    helper::add(line, "\r\n");
    helper::write(1, line.Bytes, line.Length);
    return 0;
}
