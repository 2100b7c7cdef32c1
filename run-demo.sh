#!/usr/bin/env bash
# Installs what the demo needs, builds the menu, its companion and the demo
# home (build/demo) and starts the menu there; it sees the home as drive D:.
# Arguments go to the menu (./run-demo.sh /mo for the monochrome scheme).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
scripts/install-deps.sh --demo
cmake -S . -B build
# Only what the demo needs (demo-run: the menu, its command interpreter, the
# companion, and the demo home with the two tools that write its background and
# pages); ./run-tests.sh builds everything else.
cmake --build build -j "$(nproc)" --target demo-run
demo="$root/build/demo"
case "$demo" in
    *';'* | *'='*)
        echo "run-demo.sh: $demo holds ; or =, which KESTA_DRIVES cannot carry" >&2
        exit 1 ;;
esac
export KESTA_DRIVES="D=$demo${KESTA_DRIVES:+;$KESTA_DRIVES}"
export COMSPEC="${COMSPEC:-$root/build/kesta-cmd}"
cd "$demo"
exec "$root/build/kesta" "$@"
