#!/usr/bin/env bash
# Installs what the build needs, builds Menu Kesta and starts it on the demo
# home (build/demo), which the menu sees as drive D:. Arguments go to the menu
# (./run-demo.sh /mo for the monochrome scheme).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j "$(nproc)"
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
