#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# failing when any of them finds a crash, a sanitizer report or a broken property.
#   scripts/fuzz-smoke.sh [BUILD_DIR] [SECONDS]    (defaults: build-fuzz, 20)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-fuzz}"
seconds="${2:-20}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz-smoke: $tool is needed (clang and libclang-rt-dev)" >&2; exit 1; }
done
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DKESTA_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
runs="$build/fuzz-runs"
rm -rf "$runs"
mkdir -p "$runs"
targets=()
for seeds in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done

# Each target works on a copy of its seeds, so the repository's corpus stays as
# committed; crashes land in fuzz-runs/<target>/.
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$runs/$t/corpus"
  cp "$root/fuzz/corpus/$t/"* "$runs/$t/corpus/"
  options=()
  # Key sequences are short: long streams would only slow the three deliveries down.
  [ "$t" = key_decoder_fuzz ] && options+=(-max_len=256)
  ( cd "$runs/$t" && "$build/fuzz/$t" "${options[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$runs/$t/" corpus >log 2>&1 ) &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$runs/$t/log" | tail -1) ok"
  else
    failed=1
    echo "$t: FAILED; log and input in $runs/$t" >&2
    grep -E 'property broken|ERROR|runtime error|SUMMARY' "$runs/$t/log" | head -5 >&2 || true
  fi
done
exit "$failed"
