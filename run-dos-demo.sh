#!/usr/bin/env bash
# Builds the DOS demo home (build/dos-demo) and starts DOSBox on it: the folder
# is mounted as C: and KESTA runs from C:\. Leaving the menu with "x" closes
# DOSBox. Arguments go to the menu (./run-dos-demo.sh /mo for the monochrome
# scheme). KESTA_BUILD names another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
build=${KESTA_BUILD:-$root/build}
home=$build/dos-demo
scripts/install-deps.sh
[ -e "$build/CMakeCache.txt" ] || cmake -S . -B "$build"
cmake --build "$build" -j "$(nproc)" --target dos-demo
if [ ! -e "$home/KESTA.COM" ]; then
    echo "run-dos-demo.sh: the build made no $home/KESTA.COM" >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MESSAGE
run-dos-demo.sh: DOSBox needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set.
The DOS demo home is ready in $home
Copy that folder to a DOS machine (or a floppy image, see docs/dos.md) and run KESTA in it.
MESSAGE
    exit 1
fi
case "$home" in
    *'"'*) echo "run-dos-demo.sh: $home holds a double quote, which DOSBox's mount cannot take" >&2
           exit 1 ;;
esac
exec dosbox -c "mount c \"$home\"" -c "c:" -c "kesta $*" -c "exit"
