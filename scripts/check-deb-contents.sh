#!/usr/bin/env bash
# Checks a built package without installing it (CI):
#   scripts/check-deb-contents.sh build/kesta_0.1-1_amd64.deb
# dpkg-deb -c must list the programs, the manual pages, the Linux demo home and
# the DOS folder; dpkg-deb -I must show a Depends computed from the programs'
# libraries (libc6 and libtinfo at least). The unpacked package must hold
# Debian's documentation (the copyright in the machine-readable format with
# LICENSE's text, changelog.Debian.gz for this version, the README), manual
# pages compressed as gzip -9n makes them, no program under /usr/share and the
# demo's TALVERN.exe as a link to /usr/bin/talvern.
set -euo pipefail
deb=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# The path is the sixth field; a link's " -> target" is cut off.
list=$(dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}//; s/ -> .*//; s|^\./|/|')
info=$(dpkg-deb -I "$deb")
failed=0
need() { grep -qx -- "$1" <<<"$list" || { echo "FAIL: $deb lacks $1"; failed=1; }; }
for p in kesta kesta-cmd kesta-demo kesta-vx kesta-page kesta-home talvern; do
    need /usr/bin/$p
    need /usr/share/man/man1/$p.1.gz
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
# kesta-cmd loads readline at its interactive prompt (dlopen), which
# dpkg-shlibdeps cannot see: the package names it itself.
grep -Eq "(^|, )libreadline[0-9]+[a-z0-9]*(,| |$)" <<<"$depends" ||
    { echo "FAIL: Depends \"$depends\" lacks readline"; failed=1; }
grep -q "^ Package: kesta$" <<<"$info" || { echo "FAIL: the package is not named kesta"; failed=1; }
version=$(sed -n 's/^ Version: //p' <<<"$info")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/kesta
fail() { echo "FAIL: $*"; failed=1; }

# The copyright: the format's header, one Files: * paragraph under Expat, and
# LICENSE's holder and text (each line indented, empty ones as " .").
if [ -f "$doc/copyright" ]; then
    head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "copyright does not start with the machine-readable Format line"
    holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
    grep -qx "Copyright: $holder" "$doc/copyright" || fail "copyright lacks \"Copyright: $holder\""
    grep -qx 'Files: \*' "$doc/copyright" || fail "copyright has no Files: * paragraph"
    [ "$(grep -c '^License: Expat$' "$doc/copyright")" = 2 ] ||
        fail "copyright does not name Expat for Files: * and give its text"
    licence_text=$(sed -n '/^Copyright (c) /,$p' "$source_dir/LICENSE" | tail -n +3 |
                   sed 's/^$/./; s/^/ /')
    shipped_text=$(awk 'p && /^ / {print} /^License: Expat$/ {n++; p = (n == 2)}' "$doc/copyright")
    [ "$licence_text" = "$shipped_text" ] || fail "copyright's licence text differs from LICENSE"
else
    fail "no /usr/share/doc/kesta/copyright"
fi

# gzip -9n: XFL byte 2 (best compression), no FNAME flag (08) and time stamp 0.
check_gzip_9n() {
    local header
    header=$(od -An -tx1 -N10 "$1" | tr -d ' \n')
    [[ $header =~ ^1f8b08(..)00000000(..) ]] || { fail "${1#$root} is not gzip without a time stamp"; return; }
    (( 0x${BASH_REMATCH[1]} & 0x08 )) && fail "${1#$root} keeps its file name (gzip without -n)"
    [ "${BASH_REMATCH[2]}" = 02 ] || fail "${1#$root} is not compressed with -9"
    gzip -t "$1" || fail "${1#$root} is not a whole gzip file"
}
if [ -f "$doc/changelog.Debian.gz" ]; then
    check_gzip_9n "$doc/changelog.Debian.gz"
    first=$(gzip -dc "$doc/changelog.Debian.gz" | head -1)
    [[ $first == "kesta ($version) "* ]] || fail "changelog.Debian.gz starts \"$first\", not kesta ($version)"
else
    fail "no /usr/share/doc/kesta/changelog.Debian.gz"
fi
cmp -s "$doc/README.md" "$source_dir/README.md" || fail "/usr/share/doc/kesta/README.md is not the README"

for page in "$root"/usr/share/man/man*/*; do
    case $page in
        *.gz) check_gzip_9n "$page" ;;
        *) fail "${page#$root} is not compressed" ;;
    esac
done

# Nothing under /usr/share that is built for the machine's architecture: what
# file(1) calls ELF or an ar archive (lintian's arch-dependent-file-in-usr-share).
# KESTA.COM and TALVERN.EXE in the DOS folder are 16-bit DOS programs, the same
# bytes on every Debian architecture, and so stay there.
while IFS= read -r -d '' f; do
    type=$(file -b "$f")
    case $type in
        *ELF* | *"current ar archive"*) fail "${f#$root} is architecture-dependent: $type" ;;
    esac
done < <(find "$root/usr/share" -type f -print0)

talvern_link=$root/usr/share/kesta/demo/TALVERN.exe
if [ -L "$talvern_link" ]; then
    [ "$(readlink "$talvern_link")" = ../../../bin/talvern ] ||
        fail "TALVERN.exe links to $(readlink "$talvern_link"), not ../../../bin/talvern"
    [ "$(readlink -f "$talvern_link")" = "$(readlink -f "$root/usr/bin/talvern")" ] ||
        fail "TALVERN.exe does not lead to /usr/bin/talvern"
else
    fail "/usr/share/kesta/demo/TALVERN.exe is not a link"
fi
[ $failed -eq 0 ] || exit 1
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(wc -l <<<"$list") entries; Depends: $depends"
