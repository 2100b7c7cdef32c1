#!/usr/bin/env bash
# run-dos-demo.sh as users meet it, on the build folder BUILD:
#   scripts/test-run-dos-demo.sh BUILD nodisplay   no display: the message, status 1
#   scripts/test-run-dos-demo.sh BUILD xvfb        under Xvfb: DOSBox's window runs
#       KESTA (its title names the program), "x" typed into the window leaves the
#       menu, and DOSBox and the script end with status 0.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work=$build/demo-build/run-dos-demo-$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

case $2 in
nodisplay)
    env -u DISPLAY -u WAYLAND_DISPLAY KESTA_BUILD="$build" "$root/run-dos-demo.sh" \
        >"$work/out" 2>"$work/err"
    status=$?
    cat "$work/err"
    [ $status -eq 1 ] || fail "status $status, not 1"
    grep -q "needs a display" "$work/err" || fail "no word of the display"
    grep -qF "$build/dos-demo" "$work/err" || fail "the folder $build/dos-demo is not named"
    [ -e "$build/dos-demo/KESTA.COM" ] || fail "the folder was not built"
    ;;
xvfb)
    display=:$((90 + RANDOM % 400))
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; [ -n "${script:-}" ] && kill $script 2>/dev/null' EXIT
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    # HOME keeps DOSBox's own config file out of the user's.
    HOME=$work DISPLAY=$display SDL_AUDIODRIVER=dummy KESTA_BUILD="$build" \
        "$root/run-dos-demo.sh" >"$work/out" 2>&1 &
    script=$!
    window=$(DISPLAY=$display timeout 30 xdotool search --sync --name 'Program: *KESTA' | head -1)
    [ -n "$window" ] || { cat "$work/out"; fail "no DOSBox window runs KESTA"; }
    echo "window: $(DISPLAY=$display xdotool getwindowname "$window")"
    DISPLAY=$display xdotool windowfocus --sync "$window"
    sleep 1
    DISPLAY=$display xdotool key x
    for _ in $(seq 100); do kill -0 $script 2>/dev/null || break; sleep 0.1; done
    kill -0 $script 2>/dev/null && fail "DOSBox still runs after x"
    wait $script
    status=$?
    script=
    [ $status -eq 0 ] || { cat "$work/out"; fail "status $status after x"; }
    ;;
*) fail "unknown mode $2" ;;
esac
echo "run-dos-demo.sh $2: passed"
