#!/usr/bin/env python3
"""The terminal platform's files include one another one way only.

Every file of platform/terminal has a layer; a file may include its own header
and headers of lower layers, never one of its own layer or above, so the
include graph has no cycle and no arrow upward. A file without a layer fails
the check: a new file is placed in the table first.

Usage: include_layers_check.py SOURCE_DIR
       include_layers_check.py --refuses SOURCE_DIR
--refuses checks the check: on a copy of the folder where job control
includes the screen, it must fail.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

LAYERS = [
    # The pure leaves: no device, no state.
    ("leaves", {"key_decoder", "cell_style"}),
    ("renderer", {"screen_renderer"}),
    # The one record, plain data over the leaves' types.
    ("record", {"terminal"}),
    # The device: modes, reads, writes, size, the signal pipe, the fatal end.
    ("tty", {"tty"}),
    # Job control needs the device alone; the console's input beside it.
    ("input and job control", {"terminal_input", "job_control"}),
    ("screen", {"terminal_screen"}),
    ("PC console", {"pc_console_host"}),
    # What the programs' entries call: the open chain, the DOS start.
    ("entry header", {"host_platform"}),
    # The DOS services, the pass's end and the open chain, the program's end, the entry.
    ("top", {"terminal_platform", "dos_services_host", "process_end_host", "main"}),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/terminal/([a-z_]+)\.h"', re.M)


def refuses(source):
    with tempfile.TemporaryDirectory() as root:
        copy = os.path.join(root, "platform", "terminal")
        shutil.copytree(os.path.join(source, "platform", "terminal"), copy)
        with open(os.path.join(copy, "job_control.cpp"), "a") as f:
            f.write('#include "platform/terminal/terminal_screen.h"\n')
        result = subprocess.run([sys.executable, __file__, root], capture_output=True, text=True)
    if result.returncode == 0 or "job_control.cpp" not in result.stdout:
        print("an upward include passed the check:\n" + result.stdout)
        return 1
    print("an upward include is refused: " + result.stdout.strip())
    return 0


def main():
    if sys.argv[1] == "--refuses":
        return refuses(sys.argv[2])
    folder = os.path.join(sys.argv[1], "platform", "terminal")
    layer_of = {name: (k, label) for k, (label, names) in enumerate(LAYERS) for name in names}
    faults = []
    for entry in sorted(os.listdir(folder)):
        stem, ext = os.path.splitext(entry)
        if ext not in (".h", ".cpp"):
            continue
        if stem not in layer_of:
            faults.append("%s has no layer in the table" % entry)
            continue
        with open(os.path.join(folder, entry)) as f:
            text = f.read()
        here, label = layer_of[stem]
        for included in INCLUDE.findall(text):
            if included == stem:
                continue
            if included not in layer_of:
                faults.append("%s includes %s.h, which has no layer" % (entry, included))
            elif layer_of[included][0] >= here:
                faults.append("%s (%s) includes %s.h (%s): not a lower layer"
                              % (entry, label, included, layer_of[included][1]))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("platform/terminal includes one way over %d layers" % len(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
