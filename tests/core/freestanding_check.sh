#!/usr/bin/env bash
# Compiles every source of the menu core and of the companion freestanding (no hosted header, no
# exceptions, no RTTI) and fails when the objects need any symbol but the
# operations of core/dos_services.h and core/pc_console.h, or the
# memcpy/memset/memmove/memcmp the compiler may emit.
# Usage: freestanding_check.sh CXX SOURCE_DIR [more sources to check with the core]
set -euo pipefail
cxx=$1
src=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Only the compiler's own headers (stdint.h, stddef.h) are reachable.
compiler_include=$("$cxx" -print-file-name=include)
flags=(-std=c++17 -O2 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
       -fno-stack-protector -nostdinc -nostdinc++ -isystem "$compiler_include" -I "$src")

sources=()
for dir in core core/display core/pages core/launch core/dos companion/jobs; do
  for file in "$src/$dir"/*.cpp; do [ -e "$file" ] && sources+=("$file"); done
done
sources+=("$@")

n=0
for file in "${sources[@]}"; do
  "$cxx" "${flags[@]}" -c "$file" -o "$work/$n.o"
  n=$((n + 1))
done

# Names declared by the two platform headers (comments left out).
sed 's://.*$::' "$src/core/dos_services.h" "$src/core/pc_console.h" |
  grep -oE '\b[a-z_][a-z0-9_]*\(' | tr -d '(' | sort -u > "$work/allowed"
printf '%s\n' memcpy memset memmove memcmp >> "$work/allowed"
sort -u -o "$work/allowed" "$work/allowed"

nm -C --defined-only "$work"/*.o | awk 'NF >= 3 { $1 = ""; $2 = ""; print substr($0, 3) }' |
  sed 's/(.*$//' | sort -u > "$work/defined"
nm -C --undefined-only "$work"/*.o | awk 'NF >= 2 { $1 = ""; print substr($0, 2) }' |
  sed 's/(.*$//' | sort -u > "$work/undefined"

needed=$(comm -23 "$work/undefined" "$work/defined")
bad=$(comm -23 <(printf '%s\n' "$needed" | sed '/^$/d') "$work/allowed")
if [ -n "$bad" ]; then
  while IFS= read -r symbol; do echo "not a platform operation: $symbol"; done <<< "$bad"
  exit 1
fi
echo "core is freestanding: $n objects need only these platform operations:"
printf '%s\n' "$needed" | sed '/^$/d' | tr '\n' ' '
echo
