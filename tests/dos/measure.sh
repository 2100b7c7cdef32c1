#!/usr/bin/env bash
# Measures KESTA.COM: file size, paragraphs kept after start-up, and the memory a
# program started from the menu gets (the block DOS gives it, through COMSPEC).
# Usage: tests/dos/measure.sh BUILD_DIR    (after cmake --build BUILD_DIR)
# It prints the table of docs/dos.md's "Size and memory" section, ready to paste.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
command -v dosbox >/dev/null || { echo "dosbox is not on PATH" >&2; exit 1; }
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
mkdir -p "$run/C/APPS"
cp "$build/KESTA.COM" "$run/C/"
cp "$build/tests/dos/STUFFKEY.COM" "$build/tests/dos/RECORD.COM" "$run/C/"
cp "$build/tests/dos/RECORD.COM" "$run/C/APPS/"
# A blank background and one entry that runs RECORD in C:\APPS.
python3 - "$run/C" <<'PY'
import sys, os
d = bytes([0x20]) + bytes([0xff, 0xff]) * 7 + bytes([0xff, 0xd6])
d = d + bytes([0x07]) + bytes([0xff, 0xff]) * 7 + bytes([0xff, 0xd6])
open(os.path.join(sys.argv[1], "Screen.VX"), "wb").write(d.ljust(548, b"\0"))
f = lambda s: s.encode().ljust(30, b" ")
open(os.path.join(sys.argv[1], "1"), "wb").write((f("Measure") + f("C:\\APPS") + f("RECORD")).ljust(1530, b"\0"))
PY
cat > "$run/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$run/C"
c:
@echo off
STUFFKEY a x > NUL
KESTA
RECORD alone
exit
CONF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 dosbox -conf "$run/dosbox.conf" >/dev/null 2>&1
paras=$(sed -n 's/^ *0x0*\([0-9a-f]*\) *__paras = .*/\1/p' "$build/KESTA.COM.map")
child=$(sed -n '1s/.*FREE=\([0-9]*\).*/\1/p' "$run/C/RECORD.LOG")
alone=$(sed -n '2s/.*FREE=\([0-9]*\).*/\1/p' "$run/C/RECORD.LOG")
size=$(stat -c %s "$build/KESTA.COM")
paras=$((16#$paras))
# The background's work area, reserved in .bss (the line after its section name).
reserve=$(sed -n '/reserved_block/{n;s/^ *0x[0-9a-f]* *0x\([0-9a-f]*\) .*/\1/p}' "$build/KESTA.COM.map")
reserve=$((16#${reserve:-0}))
group() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
echo "| | |"
echo "|---|---|"
echo "| \`KESTA.COM\` | $(group "$size") bytes |"
echo "| kept after start-up | $(group "$paras") paragraphs ($(group $((paras * 16))) bytes: code, data, .bss with the $(group "$reserve")-byte work area, 4 KB stack) |"
echo "| free for a program started from the menu | $(group "$child") paragraphs ($(group $((child * 16))) bytes, $((child * 16 / 1024)) KB) |"
echo "| free for the same program without the menu | $(group "$alone") paragraphs ($(group $((alone * 16))) bytes) |"
