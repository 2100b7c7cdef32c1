#!/usr/bin/env python3
"""The screen the menu hands to the programs it starts. The companion (its
messages and the page editor's "/writedata") gets the menu's screen as it is,
cells in their colours and the cursor hidden; any other program gets it in the
terminal's own colours with the cursor shown.

COMSPEC is a stand-in that logs its run, sends an OSC title as its first output
(a mark that changes no cell) and then holds the terminal until the test lets
it go, so the screen it was given can be read: from tmux (cells, colours, the
cursor flag) or, on a bare pseudo-terminal, as every byte the menu wrote before
the stand-in's first output.

Usage: handover_e2e.py KESTA CASE
"""
import os
import subprocess
import sys

from menu_e2e import with_companion
from slow_link_e2e import PtySession
from tmux_session import Session, check, check_equal, list_cases, parse_capture, run_case

CHILD_MARK = b"\x1b]2;child-starts\x07"

HOLDER = r"""#!/bin/sh
{ echo "cwd=$(pwd -P)"; echo "argc=$#"; for a in "$@"; do echo "arg=[$a]"; done
  echo "end"; } >> "$KESTA_TEST_LOG"
printf '\033]2;child-starts\007'
n=0
while [ ! -e "$W/go" ] && [ $n -lt 1000 ]; do sleep 0.02; n=$((n + 1)); done
rm -f "$W/go"
"""

# What starts a child, the command line COMSPEC gets, and whether the child is
# the companion.
STARTS = {
    "writedata": ("F2", "TALVERN 1 60/writedata", True),
    "messages": ("!", "TALVERN/message", True),
    "entry": ("a", "PLAY", False),
}


def start_child(s, key, command, send):
    runs = len(s.records())
    send(key)
    s.wait_for("COMSPEC to run %r" % command, lambda: len(s.records()) == runs + 1)
    check_equal(s.records()[-1][2:4], ["arg=[/C]", "arg=[%s]" % command], "COMSPEC's arguments for " + key)


def let_go(s):
    with open(os.path.join(s.work, "go"), "w"):
        pass


def check_menu_colours(s, what):
    border, title = s.cell(1, 40), s.cell(4, 9)
    check_equal((border.ch, border.fg, border.bg), ("\u2550", 15, 4), "the border, white on blue, " + what)
    check_equal((s.text(4, 9, 10), title.fg), ("Alpha game", 11), "entry a's title in yellow " + what)


def check_cleared_in_menu_colours(s, what):
    # The menu cleared the screen to light grey on black: those colours stay,
    # not the terminal's own. (-N keeps the trailing blanks a capture drops.)
    rows = parse_capture(s.tmux("capture-pane", "-p", "-e", "-N"))[:25]
    cells = [(r + 1, c + 1, cell) for r, row in enumerate(rows) for c, cell in enumerate(row)]
    check_equal(len(cells), 2000, "cells kept in colours (a clear in the terminal's own leaves none) " + what)
    for row, column, cell in cells:
        check_equal((cell.ch, cell.fg, cell.bg), (" ", 7, 0), "cell %d,%d %s" % (row, column, what))


def tmux_case(name):
    key, command, companion = STARTS[name]

    def run(s):
        s.wait_text(25, 70, "PAGE 1")
        start_child(s, key, command, lambda k: s.keys(k))
        s.wait_for("the child's first output", lambda: s.flag("pane_title") == "child-starts")
        what = "while %s runs" % command
        if name == "writedata":
            check_menu_colours(s, what)
        else:
            check_cleared_in_menu_colours(s, what)
        check_equal(s.flag("cursor_flag"), "0", "cursor shown " + what)
        let_go(s)
        s.wait_text(4, 9, "Alpha game")
        check_menu_colours(s, "after the child")
    return run


def case_tmux_stop_and_fg(s):
    # The menu as a job of bash: Ctrl-Z stops the companion and the menu, and
    # after fg the companion has the menu's screen again as it first had it.
    s.start_from_shell()
    s.wait_text(25, 70, "PAGE 1")
    start_child(s, "F2", "TALVERN 1 60/writedata", lambda k: s.keys(k))
    s.wait_for("the child's first output", lambda: s.flag("pane_title") == "child-starts")
    s.keys("C-z")
    s.wait_for("the shell to report the stopped job", lambda: "Stopped" in s.snapshot())
    check_equal(s.flag("cursor_flag"), "1", "the cursor at the shell")
    s.keys("fg", "Enter")
    s.wait_text(4, 9, "Alpha game")  # drawn after the border, in the same write
    check_menu_colours(s, "after fg")
    check_equal(s.flag("cursor_flag"), "0", "cursor shown under the companion after fg")
    let_go(s)
    s.wait_text(4, 9, "Alpha game")
    s.keys("Right")
    s.wait_text(25, 70, "PAGE 2")


PTY_KEYS = {"F2": b"\x1bOQ"}  # as tmux-256color's terminal sends it


def shown_before_child(s, mark):
    """The menu's bytes from mark to the child's first output."""
    s.wait_for("the child's first output", lambda: CHILD_MARK in s.shown_since(mark))
    return s.shown_since(mark).split(CHILD_MARK, 1)[0]


def case_pty_cursor(s):
    # Byte for byte: no cursor-visible sequence reaches the terminal between
    # the key and the companion's first output; an ordinary program gets one.
    show_cursor = subprocess.run(["tput", "-T", "tmux-256color", "cnorm"], capture_output=True).stdout
    check(show_cursor, "tmux-256color has a cursor-visible string")
    s.wait_for("page 1", lambda: b"PAGE 1" in s.shown_since(0))
    for name in ("writedata", "messages", "entry"):
        key, command, companion = STARTS[name]
        mark = s.mark()
        start_child(s, key, command, lambda k: s.raw(PTY_KEYS.get(k, k.encode())))
        before = shown_before_child(s, mark)
        if companion:
            check(show_cursor not in before and b"\x1b[?25h" not in before,
                  "the cursor is shown before %s starts: %r" % (command, before))
        else:
            check(show_cursor in before, "no cursor-visible sequence before %s starts: %r" % (command, before))
        mark = s.mark()
        let_go(s)
        s.wait_for("the menu again", lambda: b"Alpha game" in s.shown_since(mark))


CASES = {
    "tmux_writedata": (tmux_case("writedata"), Session),
    "tmux_messages": (tmux_case("messages"), Session),
    "pty_cursor": (case_pty_cursor, PtySession),
    "tmux_stop_and_fg": (case_tmux_stop_and_fg, Session),
}
SHELL_CASES = ("tmux_stop_and_fg",)  # the menu as a job of an interactive bash


def main():
    list_cases(CASES)
    name = sys.argv[2]
    run, kind = CASES[name]
    options = {"recorder": HOLDER, "prepare": with_companion, "shell": name in SHELL_CASES}
    run_case(sys.argv[1], name, "handover-" + name, run, options, kind=kind)


if __name__ == "__main__":
    main()
