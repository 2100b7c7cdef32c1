#!/usr/bin/env python3
"""The entry of a DOS program of the build runs on any x86 up to its processor check.

    tests/dos/check_entry_code.py PROGRAM...   (each with PROGRAM.map beside it)

From _start (which must be at 100h) to crt_cpu_message, the code is disassembled
with objdump as 8086 code. No instruction may need more than an 8086: no
operand- or address-size prefix (66h, 67h), no FS or GS (64h, 65h), no two-byte
opcode (0Fh), none of the 186's additions (60h-63h, 68h-6Bh, the string I/O of
6Ch-6Fh, C0h, C1h, C8h, C9h), no 32-bit register. The only way on to the rest of
the program (crt_start, 386 code) must be a jump there.
"""
import re
import subprocess
import sys

NOT_8086 = {0x0F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
            0x6C, 0x6D, 0x6E, 0x6F, 0xC0, 0xC1, 0xC8, 0xC9}


def symbols(map_file):
    found = {}
    for line in open(map_file, errors="replace"):
        m = re.fullmatch(r"\s+0x([0-9a-f]+)\s+(\w+)\s*", line)
        if m:
            found[m.group(2)] = int(m.group(1), 16)
    return found


def check(program):
    failures = []
    syms = symbols(program + ".map")
    for name in ("_start", "crt_cpu_message", "crt_start"):
        if name not in syms:
            return [f"{program}: {name} is not in the map"]
    if syms["_start"] != 0x100:
        failures.append(f"{program}: _start at {syms['_start']:#x}, not at the entry 100h")
    out = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100",
                          f"--start-address={syms['_start']:#x}",
                          f"--stop-address={syms['crt_cpu_message']:#x}", program],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    instructions = 0
    jumps_on = 0
    for line in out.splitlines():
        m = re.fullmatch(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)", line)
        if not m:
            continue
        instructions += 1
        first = int(m.group(2).split()[0], 16)
        text = m.group(3).strip()
        if first in NOT_8086 or re.search(r"%e[a-z]{2}|%[fg]s|data32|addr32", text):
            failures.append(f"{program}: not 8086 code at {m.group(1)}: {m.group(2).strip()}  {text}")
        target = re.fullmatch(r"(j\w+|call)\s+0x([0-9a-f]+)", text)
        if target:
            address = int(target.group(2), 16)
            if address == syms["crt_start"]:
                jumps_on += text.startswith("jmp")
            elif not syms["_start"] <= address < syms["crt_cpu_message"]:
                failures.append(f"{program}: {text} at {m.group(1)} leaves the check")
    if instructions < 10:
        failures.append(f"{program}: only {instructions} instructions before crt_cpu_message")
    if jumps_on != 1:
        failures.append(f"{program}: {jumps_on} jumps to crt_start, not one")
    print(f"{program}: {instructions} instructions of 8086 code before the check ends")
    return failures


def main():
    failures = [f for program in sys.argv[1:] for f in check(program)]
    for f in failures:
        print("FAIL:", f)
    return 1 if failures or len(sys.argv) < 2 else 0


if __name__ == "__main__":
    sys.exit(main())
