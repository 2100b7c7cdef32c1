#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build of its own and runs the whole test suite there. Any sanitizer report
# fails its test: the build aborts on the first UndefinedBehaviorSanitizer
# finding (-fno-sanitize-recover=all), and the options below stop at the first
# AddressSanitizer or LeakSanitizer report.
#   scripts/sanitize-tests.sh [BUILD_DIR]    (default: build-asan)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-asan}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

cmake -S "$root" -B "$build" -DKESTA_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# Reports also go to a log per process, so that one written by a program whose
# error stream a test does not look at (a menu inside tmux, a child of the
# interpreter) is still seen below.
logs="$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?

if compgen -G "$logs/*" >/dev/null; then
  echo "sanitize-tests: sanitizer reports:" >&2
  cat "$logs"/* >&2
  status=1
fi
exit "$status"
