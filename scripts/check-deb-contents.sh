#!/usr/bin/env bash
# Checks a built package without installing it (CI):
#   scripts/check-deb-contents.sh build/kesta_0.1_amd64.deb
# dpkg-deb -c must list the programs, the manual pages, the Linux demo home and
# the DOS folder; dpkg-deb -I must show a Depends computed from the programs'
# libraries (libc6 and libtinfo at least).
set -euo pipefail
deb=$1
list=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
info=$(dpkg-deb -I "$deb")
failed=0
need() { grep -qx -- "$1" <<<"$list" || { echo "FAIL: $deb lacks $1"; failed=1; }; }
for p in kesta kesta-cmd kesta-demo kesta-vx kesta-page kesta-home talvern; do
    need /usr/bin/$p
    need /usr/share/man/man1/$p.1
    need /usr/share/bash-completion/completions/$p
done
for f in Screen.VX MESSAGES.TXT 1 2 3 TALVERN.exe clock show MAN/talvern.1 SCRATCH/; do
    need /usr/share/kesta/demo/$f
done
for f in KESTA.COM TALVERN.EXE SCREEN.VX MESSAGES.TXT SHOW.BAT 1 2; do
    need /usr/share/kesta/dos/$f
done
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for lib in libc6 libtinfo6; do
    grep -q "\b$lib (>= " <<<"$depends" || { echo "FAIL: Depends \"$depends\" lacks $lib"; failed=1; }
done
grep -q "^ Package: kesta$" <<<"$info" || { echo "FAIL: the package is not named kesta"; failed=1; }
[ $failed -eq 0 ] || exit 1
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(wc -l <<<"$list") entries; Depends: $depends"
