#!/usr/bin/env bash
# Measures KESTA.COM: file size, paragraphs kept after start-up, and the memory a
# program started from the menu gets (the block DOS gives it, through COMSPEC).
# Usage: tests/dos/measure.sh BUILD_DIR    (after cmake --build BUILD_DIR)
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
echo "KESTA.COM size:            $(stat -c %s "$build/KESTA.COM") bytes"
echo "paragraphs kept:           $((16#$paras)) ($((16#$paras * 16)) bytes)"
echo "free for a child program:  $child paragraphs ($((child * 16)) bytes)"
echo "free without the menu:     $alone paragraphs ($((alone * 16)) bytes)"
