#!/usr/bin/env python3
"""The menu in a real terminal: kesta runs in a private tmux server and the
test reads the screen back, cells and colours, polling until what it expects
appears (or a timeout says it never did).

Usage: menu_e2e.py KESTA CASE
"""
import os
import re
import signal
import subprocess
import sys
import time

from tmux_session import (RECORDER, WRAPPER, Session, check, check_equal, check_terminal_given_back, list_cases,
                          page_bytes, run_case, screen_bytes, shell_quote)

# The menu started with its standard error closed.
CLOSED_STDERR_WRAPPER = WRAPPER.replace('2> "$W/stderr"', '2>&-')

# A recorder that also notes where its standard error leads ("" when closed).
STDERR_RECORDER = RECORDER.replace('  echo "end"; }', '  echo "stderr=$(readlink /proc/$$/fd/2)"\n  echo "end"; }')


# ----- the cases ------------------------------------------------------------

def case_screen(s):
    s.wait_text(25, 70, "PAGE 1")
    corner, border = s.cell(1, 1), s.cell(1, 40)
    check_equal((corner.ch, border.ch), ("\u2554", "\u2550"), "double-line border glyphs")
    check_equal((border.fg, border.bg), (15, 4), "white on blue")
    # ESC [ 2 J, bell and 01h are glyphs on the screen, not commands to the terminal.
    check_equal(s.text(2, 1, 6), "\u2190[2J\u2022\u263a", "control bytes of Screen.VX")
    check_equal((s.cell(2, 1).fg, s.cell(2, 1).bg), (11, 1), "yellow on red")
    check_equal(s.text(4, 9, 10), "Alpha game", "title of entry 1")
    check_equal(s.cell(4, 9).fg, 11, "titles in yellow")
    check_equal(s.text(6, 9, 10), "Beta \u2190[2J\u2022", "control bytes of a title")
    check_equal(s.text(25, 1, 7), "D:\\Home", "status line")
    check_equal(s.cell(25, 1).fg, 14, "status line in light cyan")
    check_equal(s.cell(25, 70).fg, 13, "page label in light magenta")
    clock = s.text(23, 43, 11)
    check(re.match(r"\d{1,2}:\d\d:\d\d [AP]M", clock), "clock shows a time: %r" % clock)
    check_equal((s.cell(23, 43).fg, s.cell(23, 43).bg), (7, 0), "clock in explicit light grey on black")
    check_equal(s.text(23, 62, 10), time.strftime("%m-%d-%Y"), "date")
    check_equal(s.flag("cursor_flag"), "0", "cursor hidden while the menu shows")
    s.wait_for("the clock to tick", lambda: s.text(23, 43, 11) != clock)


def case_paging(s):
    s.wait_text(4, 9, "Alpha game")
    s.keys("Right")
    s.wait_text(4, 9, "Page two first")
    s.wait_text(25, 70, "PAGE 2")
    check_equal(s.text(1, 1, 1), "\u2554", "paging keeps the background")
    s.keys("Left")
    s.wait_text(4, 9, "Alpha game")
    s.wait_text(25, 70, "PAGE 1")


def case_launch(s):
    s.wait_text(4, 9, "Alpha game")
    s.keys("a")
    s.wait_for("entry 1 to run", lambda: len(s.records()) == 1)
    run = s.records()[0]
    check_equal(run[0], "cwd=" + os.path.realpath(os.path.join(s.home, "Games", "Play")), "child's folder")
    check_equal(run[1:4], ["argc=2", "arg=[/C]", "arg=[PLAY]"], "interpreter arguments")
    stty = run[4]
    check(" icanon" in stty and " echo " in stty, "the child has a terminal in its normal mode: " + stty)
    s.wait_text(4, 9, "Alpha game")
    s.wait_text(25, 1, "D:\\Home")
    # Entry 2's folder does not exist: nothing runs. The shell does, from home.
    s.keys("b")
    s.keys("s")
    s.wait_for("the shell to run", lambda: len(s.records()) == 2)
    shell = s.records()[1]
    check_equal(shell[:2], ["cwd=" + os.path.realpath(s.home), "argc=0"], "shell run")
    s.wait_text(4, 9, "Alpha game")


def case_mouse(s):
    s.wait_text(4, 9, "Alpha game")
    s.raw(b"\x1b[<64;20;4M")          # the wheel over entry 1: no press
    s.raw(b"\x1b[<1;20;4M")           # the middle button: no press
    s.click(21, 70, button=2)         # right button on the page button: next page
    s.wait_text(25, 70, "PAGE 2")
    s.click(4, 20)                    # left button on entry 1's line
    s.wait_for("the clicked entry to run", lambda: len(s.records()) == 1)
    run = s.records()[0]
    check_equal(run[2:4], ["arg=[/C]", "arg=[TWO]"], "clicked entry of page 2")
    s.wait_text(4, 9, "Page two first")
    check_equal(len(s.records()), 1, "wheel and middle button launched nothing")


def case_mono(s):
    s.wait_text(25, 70, "PAGE 1")
    title, border, status = s.cell(4, 9), s.cell(1, 40), s.cell(25, 1)
    check_equal(title.fg, 15, "titles in white under /mo")
    check_equal((border.fg, border.bg), (7, 0), "background in light grey on black under /mo")
    check_equal(status.fg, 7, "status line in light grey under /mo")


def case_exit(s):
    s.wait_text(25, 70, "PAGE 1")
    s.keys("x")
    check_equal(s.exit_status(), 0, "exit status of x")
    check_terminal_given_back(s)


def check_screen_failure(s, why):
    """The menu ended with status 1 and one line naming "Screen.VX", terminal back."""
    check_equal(s.exit_status(), 1, "exit status " + why)
    message = s.file("stderr")
    check(message.startswith("kesta: Screen.VX: ") and message.count("\n") == 1,
          "one line naming the file: %r" % message)
    check_terminal_given_back(s)


def case_missing_screen(s):
    check_screen_failure(s, "without Screen.VX")


def signal_case(number):
    def run(s):
        s.wait_text(25, 70, "PAGE 1")
        os.kill(s.menu_pid(), number)
        # The signal still ends the menu as it would have, after the terminal is back.
        check_equal(s.exit_status(), 128 + number, "status after signal %d" % number)
        check_terminal_given_back(s)
    return run


def size_note(s):
    """The note a terminal too small for the screen shows, or None."""
    for row in range(1, 26):
        line = s.text(row, 1, 80)
        if "needs a terminal of 80 x 25" in line:
            return line.strip()
    return None


def check_no_colours(s, why):
    for r, row in enumerate(s.screen()):
        for c, cell in enumerate(row):
            check(cell.fg is None and cell.bg is None and not cell.bold and not cell.reverse,
                  "cell %d,%d %r has colours %s" % (r + 1, c + 1, cell.ch, why))


def case_resize(s):
    s.wait_text(25, 70, "PAGE 1")
    s.tmux("resize-window", "-x", "60", "-y", "20")
    s.wait_for("the size note", lambda: size_note(s) is not None)
    check_equal(size_note(s), "Menu Kesta needs a terminal of 80 x 25; this one is 60 x 20.", "size note")
    check_no_colours(s, "in the size note")
    s.keys("Right")                    # keys still work while the note shows
    s.tmux("resize-window", "-x", "80", "-y", "25")
    s.wait_text(25, 70, "PAGE 2")
    s.wait_text(1, 80, "\u2557")
    s.wait_text(23, 62, time.strftime("%m-%d-%Y"))
    check_equal(s.text(4, 9, 14), "Page two first", "the whole menu is back")
    check(size_note(s) is None, "the note is gone")


def case_small_start(s):
    # 80 x 24: the status line would be lost; the note says so from the start.
    s.wait_for("the size note", lambda: size_note(s) is not None)
    check(size_note(s).endswith("this one is 80 x 24."), "size note: %r" % size_note(s))
    s.tmux("resize-window", "-x", "80", "-y", "25")
    s.wait_text(25, 70, "PAGE 1")
    s.wait_text(4, 9, "Alpha game")


def case_centred(s):
    s.wait_text(25, 70, "PAGE 1")
    s.tmux("resize-window", "-x", "100", "-y", "30")
    # The 80 x 25 cells in the middle: rows 3..27, columns 11..90.
    s.wait_text(27, 80, "PAGE 1")
    check_equal((s.text(3, 11, 1), s.text(3, 90, 1)), ("\u2554", "\u2557"), "corners of the centred screen")
    check_equal(s.text(6, 19, 10), "Alpha game", "entry 1, shifted")
    check_equal(s.text(1, 1, 100).strip(), "", "above the screen the terminal is blank")
    s.click(6, 30)                     # entry 1's line on the terminal
    s.wait_for("the clicked entry to run", lambda: len(s.records()) == 1)
    check_equal(s.records()[0][3], "arg=[PLAY]", "the clicked entry")


def case_child_default_colours(s):
    # While a child runs the screen is in the terminal's own colours, cleared in
    # them, so a light-themed terminal gives it the screen it normally has.
    s.wait_text(8, 9, "Slow one")
    s.keys("c")
    s.wait_for("the slow child to start", lambda: os.path.exists(os.path.join(s.work, "slow")))
    check_no_colours(s, "while a child runs")
    check_equal(s.text(4, 9, 10).strip(), "", "the menu is cleared for the child")
    check_equal(s.flag("cursor_flag"), "1", "the child has a cursor")


def case_shell_banner(s):
    # The shell's banner stays for the child, in the terminal's own colours.
    s.wait_text(25, 70, "PAGE 1")
    s.keys("s")
    s.wait_text(1, 1, "Type <EXIT> to return to Menu Kesta")
    check_no_colours(s, "under the shell's banner")


def case_refused_terminal(s):
    check_equal(s.exit_status(), 1, "exit status on a terminal that cannot address the cursor")
    message = s.file("stderr")
    check(message.startswith("kesta: ") and message.count("\n") == 1, "one line: %r" % message)
    check_terminal_given_back(s)


def case_parked_cursor(s):
    # vt100 cannot hide the cursor: it waits on the status line's last cell,
    # which nothing is drawn in, not inside the clock.
    s.wait_text(25, 70, "PAGE 1")
    clock = s.text(23, 43, 11)
    s.wait_for("the clock to tick", lambda: s.text(23, 43, 11) != clock)
    check_equal((s.flag("cursor_y"), s.flag("cursor_x")), ("24", "79"), "cursor row and column (0-based)")


def case_junk_wiped(s):
    # Another writer's bytes on the terminal go with the clear before an empty
    # slot's (nothing runs) repaint.
    s.wait_text(25, 70, "PAGE 1")
    with open(s.flag("pane_tty"), "w") as tty:
        tty.write("JUNKJUNK")
    s.wait_for("the junk to show", lambda: "JUNKJUNK" in s.tmux("capture-pane", "-p"))
    s.keys("q")
    s.wait_for("the junk to go", lambda: "JUNK" not in s.tmux("capture-pane", "-p"))
    s.wait_text(4, 9, "Alpha game")
    s.wait_text(25, 70, "PAGE 1")
    check_equal(s.text(1, 1, 2), "\u2554\u2550", "the border")


def case_block_glyphs(s):
    # Outside UTF-8 blocks and shades are ASCII: the line-drawing set's blocks
    # are not translated by tmux or GNU screen.
    s.wait_text(25, 70, "PAGE 1")
    check_equal(s.text(11, 1, 10), ':%##_[]"o*', "blocks, shades and symbols")
    check_equal(s.text(1, 1, 3), "\u250c\u2500\u2500", "lines stay on the line-drawing set")


def block_screen(s):
    chars, attrs = [0x20] * 2000, [0x07] * 2000
    for c in range(80):
        chars[c] = 0xCD
    chars[0] = 0xC9
    for i, b in enumerate([0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xF8, 0xFE]):
        chars[800 + i] = b
    with open(os.path.join(s.home, "Screen.VX"), "wb") as f:
        f.write(screen_bytes(s.kesta, chars, attrs))


def record_output(s):
    """Attaches a recorder of every byte the pane's program writes, then lets
    the menu start."""
    s.output = os.path.join(s.work, "output")
    s.tmux("pipe-pane", "-O", "cat >> " + shell_quote(s.output))
    time.sleep(0.2)
    open(os.path.join(s.work, "go"), "w").close()


def recorded(s):
    with open(s.output, "rb") as f:
        return f.read()


META_SAVE, META_SET, META_RESTORE = b"\x1b[?1036s", b"\x1b[?1036h", b"\x1b[?1036r"


def case_meta_mode(s):
    # Escape-prefixed Alt (xterm's mode 1036) while the menu runs: the terminal's
    # own value saved once, at the start; set whenever the menu takes the
    # terminal (the start, after a child, after a stop and a continue) and
    # restored before the child and at the end. A second save would save the
    # menu's value, in force after the stop, in place of the terminal's.
    record_output(s)
    s.wait_text(25, 70, "PAGE 1")
    s.wait_for("the meta mode", lambda: META_SET in recorded(s))
    check(META_RESTORE not in recorded(s), "not restored while the menu runs")
    s.keys("a")
    s.wait_for("entry 1 to run", lambda: len(s.records()) == 1)
    s.wait_text(4, 9, "Alpha game")
    s.wait_for("the meta mode again", lambda: recorded(s).count(META_SET) == 2)
    menu = s.menu_pid()
    os.kill(menu, signal.SIGSTOP)
    s.wait_for("the menu to stop", lambda: s.state(menu) == "T")
    os.kill(menu, signal.SIGCONT)
    s.wait_for("the meta mode after the continue", lambda: recorded(s).count(META_SET) == 3)
    s.keys("x")
    check_equal(s.exit_status(), 0, "exit status of x")
    s.wait_for("the end's restore", lambda: recorded(s).count(META_RESTORE) == 2)
    data = recorded(s)
    order = [m.group(0) for m in re.finditer(rb"\x1b\[\?1036[shr]", data)]
    check_equal(order, [META_SAVE, META_SET, META_RESTORE, META_SET, META_SET, META_RESTORE],
                "one save, then sets and restores in turn")
    check_terminal_given_back(s)


def case_meta_mode_signal(s):
    record_output(s)
    s.wait_text(25, 70, "PAGE 1")
    os.kill(s.menu_pid(), signal.SIGTERM)
    check_equal(s.exit_status(), 128 + signal.SIGTERM, "status after SIGTERM")
    s.wait_for("the restore", lambda: META_RESTORE in recorded(s))
    check(recorded(s).rindex(META_RESTORE) > recorded(s).rindex(META_SET), "restored after it was set")


def case_vt100_no_meta(s):
    # A terminal without xterm's mouse gets none of xterm's private modes.
    record_output(s)
    s.wait_text(25, 70, "PAGE 1")
    s.keys("x")
    check_equal(s.exit_status(), 0, "exit status of x")
    check(b"1036" not in recorded(s) and b"?1000" not in recorded(s), "no xterm modes sent to a vt100")


LIMITS = [int(os.environ.get("KESTA_LIMIT", 0))] if os.environ.get("KESTA_LIMIT") else \
    [3000000 + 50000 * n for n in range(16)] + [4000000, 6000000]
LIMITED = """#!/bin/sh
exec prlimit --as=$LIMIT "$REAL_KESTA" "$@"
"""


def case_memory_limits(s):
    # Under tight address-space limits the menu either comes up, or ends at once
    # with one line and status 1: never a screen it cannot draw, never another end.
    s.close()
    with open(s.kesta, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    if sanitized:
        print("sanitizers reserve more address space than these limits: not measured")
        return
    outcomes = []
    for limit in LIMITS:
        def prepare(session, limit=limit):
            path = os.path.join(session.work, "limited")
            with open(path, "w") as f:
                f.write(LIMITED)
            os.chmod(path, 0o755)
        session = Session(s.kesta, "memory_limits", prepare=prepare,
                          env={"KESTA": lambda t: os.path.join(t.work, "limited"),
                               "REAL_KESTA": s.kesta, "LIMIT": str(limit)})
        try:
            rc_path = os.path.join(session.work, "rc")
            session.wait_for("the menu or its end",
                             lambda: os.path.exists(rc_path) or session.text(25, 70, 6) == "PAGE 1")
            if not os.path.exists(rc_path):
                session.keys("x")
                check_equal(session.exit_status(), 0, "exit status of x at limit %d" % limit)
                outcomes.append((limit, "works"))
            else:
                status = session.exit_status()
                message = session.file("stderr")
                if status == 127 and not message.startswith("kesta"):
                    # The dynamic loader's own limit, below the menu's: it failed
                    # to map a library or its thread data before main.
                    outcomes.append((limit, "not loaded"))
                    continue
                check(status == 1 and message.startswith("kesta: ") and message.count("\n") == 1,
                      "at limit %d: status %d and %r" % (limit, status, message))
                outcomes.append((limit, "refused"))
            check_terminal_given_back(session)
        finally:
            session.close()
    print(outcomes)
    check(outcomes[-1][1] == "works", "the largest limit works: %r" % outcomes)


def case_eight_colours_ascii(s):
    s.wait_text(25, 70, "PAGE 1")
    # Lines from the terminal's line-drawing set, other glyphs as ASCII.
    check_equal(s.text(1, 1, 3), "\u250c\u2500\u2500", "line-drawing border")
    check_equal(s.text(2, 1, 6), "<[2J.@", "ASCII stand-ins for control glyphs")
    title, clock = s.cell(4, 9), s.cell(23, 43)
    check_equal((title.fg, title.bg, title.bold), (3, 0, True), "yellow as bold brown")
    check_equal((clock.fg, clock.bg, clock.bold), (7, 0, False), "clock in light grey on black")
    check_equal((s.cell(25, 1).fg, s.cell(25, 1).bold), (6, True), "light cyan as bold cyan")


ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]
# Foreground and background 0..7, the eight that cannot be seen first: drawn
# first, they would take pairs that the last ones need.
COMBINATIONS = sorted(((f, b) for b in range(8) for f in range(8)), key=lambda fb: fb[0] != fb[1])


def all_combinations_screen(s):
    # Rows 11 and 13 hold every foreground 0..7 on every background 0..7.
    chars, attrs = [0x20] * 2000, [0x07] * 2000
    for n in range(64):
        cell = (10 if n < 40 else 12) * 80 + (n % 40) * 2
        foreground, background = COMBINATIONS[n]
        chars[cell], attrs[cell] = ord("X"), background << 4 | foreground
    with open(os.path.join(s.home, "Screen.VX"), "wb") as f:
        f.write(screen_bytes(s.kesta, chars, attrs))


def case_eight_colours_all_pairs(s):
    # Eight colours give 63 colour pairs; the 56 combinations that show must all
    # get their own, however many cells cannot be seen.
    s.wait_text(25, 70, "PAGE 1")
    for n in range(64):
        row, column = (11 if n < 40 else 13), (n % 40) * 2 + 1
        cell = s.cell(row, column)
        pc_foreground, pc_background = COMBINATIONS[n]
        foreground, background = ANSI_OF_PC[pc_foreground], ANSI_OF_PC[pc_background]
        if foreground == background:
            check_equal((cell.ch, cell.bg), (" ", background),
                        "hidden cell of colours %d on %d" % COMBINATIONS[n])
        else:
            check_equal((cell.ch, cell.fg, cell.bg), ("X", foreground, background),
                        "cell of colours %d on %d" % COMBINATIONS[n])


def case_no_colours(s):
    s.wait_text(25, 70, "PAGE 1")
    title, clock = s.cell(4, 9), s.cell(23, 43)
    check_equal((title.fg, title.bold, title.reverse), (None, True, False), "bright title is bold")
    check_equal((clock.fg, clock.bold, clock.reverse), (None, False, False), "grey clock is plain")
    check_equal(s.flag("mouse_standard_flag"), "0", "no mouse reporting without a terminal mouse")


def case_interrupt(s):
    s.wait_text(8, 9, "Slow one")
    s.keys("c")
    s.wait_for("the slow child to start", lambda: os.path.exists(os.path.join(s.work, "slow")))
    # While it runs: the menu's screen buffer, without mouse reporting or keypad mode.
    for name, value in (("alternate_on", "1"), ("mouse_standard_flag", "0"), ("mouse_sgr_flag", "0"),
                        ("keypad_flag", "0"), ("keypad_cursor_flag", "0")):
        check_equal(s.flag(name), value, name + " while a child runs")
    s.keys("C-c")                      # the child takes it; the menu waits on
    s.wait_text(8, 9, "Slow one")
    s.wait_text(25, 70, "PAGE 1")
    check(not os.path.exists(os.path.join(s.work, "rc")), "the menu is still running")


def case_child_leaves_screen(s):
    s.wait_text(10, 9, "Leaves the screen")
    s.keys("d")
    s.wait_for("the child to run", lambda: len(s.records()) == 1)
    s.wait_for("the menu's screen buffer again", lambda: s.flag("alternate_on") == "1")
    s.wait_text(4, 9, "Alpha game")
    s.wait_text(1, 80, "\u2557")
    check_equal(s.flag("mouse_sgr_flag"), "1", "mouse reporting is back")


def case_type_ahead(s):
    # "s" and a line typed in one burst: the line belongs to the shell that "s"
    # starts, as it would with the PC's keyboard buffer, not to the menu.
    s.wait_text(25, 70, "PAGE 1")
    s.raw(b"sx\n")  # a line feed ends the line whatever the child's input modes
    s.wait_for("the shell to read a line",
               lambda: any(line.startswith("typed=") for run in s.records() for line in run))
    check_equal(s.records()[0][-1], "typed=[x]", "what the shell read")
    s.wait_text(4, 9, "Alpha game")
    s.keys("Right")
    s.wait_text(25, 70, "PAGE 2")
    check(not os.path.exists(os.path.join(s.work, "rc")), "the menu is still running")


def case_shell_interrupt(s):
    # kesta-cmd as the shell: Ctrl-C drops the line being typed and the shell
    # stays; only exit returns to the menu.
    s.wait_text(25, 70, "PAGE 1")
    s.keys("s")
    s.wait_text(1, 1, "Type <EXIT> to return to Menu Kesta")

    def prompts():
        return sum(1 for row in range(1, 26) if "Home>" in s.text(row, 1, 80))

    s.wait_for("the shell's prompt", lambda: prompts() == 1)
    s.keys("abc", "C-c")
    s.wait_for("a fresh prompt after Ctrl-C", lambda: prompts() == 2)
    s.keys("echo still-here", "Enter")
    s.wait_for("the shell to answer after Ctrl-C",
               lambda: any("still-here" in s.text(row, 1, 80) and "echo" not in s.text(row, 1, 80)
                           for row in range(1, 26)))
    s.keys("exit", "Enter")
    s.wait_text(4, 9, "Alpha game")
    check(not os.path.exists(os.path.join(s.work, "rc")), "the menu is still running")


def case_long_home(s):
    s.wait_text(25, 70, "PAGE 1")
    check_equal(s.text(25, 1, 4), "H:\\ ", "a long home is the root of H:")
    s.keys("a")
    s.wait_for("entry 1 to run", lambda: len(s.records()) == 1)
    check_equal(s.records()[0][0], "cwd=" + os.path.realpath(os.path.join(s.home, "Games", "Play")),
                "child's folder on H:")
    s.keys("s")                        # the shell starts back at home
    s.wait_for("the shell to run", lambda: len(s.records()) == 2)
    check_equal(s.records()[1][0], "cwd=" + os.path.realpath(s.home), "home after the entry")


# A home 22 folders below D:'s root (one letter each, so that it is still
# D:'s current directory and not a drive of its own).
DEEP_NAME = "/".join(chr(ord("a") + i) for i in range(22))


def case_deep_home(s):
    """Paging in a deep home makes no more stat calls on the folders on the way
    to it than there are folders, a page change (each was looked at several
    times for every page opened); and it still pages."""
    s.wait_text(25, 70, "PAGE 1")
    trace = os.path.join(s.work, "stats")
    tracer = subprocess.Popen(["strace", "-e", "trace=stat,lstat,newfstatat,statx", "-o", trace,
                               "-p", str(s.menu_pid())], stderr=subprocess.PIPE, text=True)
    try:
        check("attached" in tracer.stderr.readline(), "strace attached to the menu")
        changes = 6
        for i in range(changes):
            s.keys("Right" if i % 2 == 0 else "Left")
            s.wait_text(25, 70, "PAGE 2" if i % 2 == 0 else "PAGE 1")
    finally:
        tracer.send_signal(signal.SIGINT)
        tracer.wait(timeout=10)
    # The folders from D:'s root down to the home, the home included.
    at = os.path.realpath(s.base)
    folders = {at}
    for part in DEEP_NAME.split("/"):
        at = os.path.join(at, part)
        folders.add(at)
    looked_at = 0
    with open(trace) as f:
        for line in f:
            m = re.search(r'"((?:[^"\\]|\\.)*)"', line)
            if m and m.group(1).rstrip("/") in folders:
                looked_at += 1
    check(looked_at > 0, "the trace saw the menu look at its home")
    check(looked_at <= changes * len(folders),
          "%d stat calls on the %d folders to the home in %d page changes" % (looked_at, len(folders), changes))


# An entry whose program starts a program of its own: bash reading lines from
# the terminal, which only a kill ends.
LOOP = """#!/bin/bash
trap '' HUP TERM
echo $$ > "$W/loop.pid"
while [ -e "$W/hold" ]; do sleep 0.05; done
while read -r line; do
  [ "$line" = bye ] && exit 0
  echo "got [$line]"
done
"""


def loop_page(s):
    with open(os.path.join(s.work, "loop"), "w") as f:
        f.write(LOOP)
    with open(os.path.join(s.home, "1"), "wb") as f:
        f.write(page_bytes(s.kesta, [(b"Loop", b"D:\\Home", b"LOOP"), (b"Alpha game", b"D:\\Home", b"PLAY")]))


def start_loop(s):
    """Runs the loop entry; returns the pid of the bash that reads the terminal."""
    s.wait_text(4, 9, "Loop")
    s.keys("a")
    path = os.path.join(s.work, "loop.pid")
    s.wait_for("the loop to start", lambda: os.path.exists(path) and s.file("loop.pid").endswith("\n"))
    return int(s.file("loop.pid"))


def shown(s, text):
    return text in s.tmux("capture-pane", "-p")


def check_loop_reads(s, line):
    """The loop has the terminal: it reads what is typed and answers."""
    s.keys(line, "Enter")
    s.wait_for("the loop to read %r" % line, lambda: shown(s, "got [%s]" % line))


def end_loop_and_page(s):
    """Ends the loop; the menu must be back in raw mode, where an arrow pages at once."""
    s.keys("bye", "Enter")
    s.wait_text(4, 9, "Loop")
    s.keys("Right")
    s.wait_text(25, 70, "PAGE 2")


def signal_during_loop(number):
    def run(s):
        loop = start_loop(s)
        os.kill(s.menu_pid(), number)
        check_equal(s.exit_status(), 128 + number, "status after signal %d" % number)
        check(s.state(loop) in (None, "Z"), "the entry's own program is left running: state %s" % s.state(loop))
        check_terminal_given_back(s)
    return run


def without_controlling_terminal(s):
    """The menu in a session of its own: the pane is its terminal, but not its
    controlling terminal."""
    loop_page(s)
    path = os.path.join(s.work, "setsid-kesta")
    with open(path, "w") as f:
        f.write('#!/bin/sh\nexec setsid %s "$@"\n' % shell_quote(s.kesta))
    os.chmod(path, 0o755)
    s.env_kesta = path


def case_no_controlling_terminal(s):
    # No job control: the child still reads the terminal, and a termination of
    # the menu still ends the child's own program.
    loop = start_loop(s)
    with open("/proc/%d/stat" % s.menu_pid()) as f:
        check_equal(f.read().rsplit(") ", 1)[1].split()[4], "0", "the menu's controlling terminal")
    check_loop_reads(s, "no job control")
    os.kill(s.menu_pid(), signal.SIGTERM)
    check_equal(s.exit_status(), 128 + signal.SIGTERM, "status after SIGTERM")
    check(s.state(loop) in (None, "Z"), "the entry's own program is left running: state %s" % s.state(loop))
    check_terminal_given_back(s)


def case_suspend_during_child(s):
    # The menu is the session's own program: a Ctrl-Z stops the child's group,
    # which the menu cannot follow; the child goes on with the terminal.
    loop = start_loop(s)
    for n in range(2):
        s.keys("C-z")
        check_loop_reads(s, "ping %d" % n)
    check(s.state(loop) in ("S", "R"), "the loop runs")
    end_loop_and_page(s)
    s.keys("C-c")
    s.keys("C-\\")
    s.keys("Left")
    s.wait_text(25, 70, "PAGE 1")
    check(not os.path.exists(os.path.join(s.work, "rc")), "the menu is still running")


def stopped_at_shell(s):
    s.wait_for("the shell to report the stopped job", lambda: shown(s, "Stopped"))
    for name in ("alternate_on", "mouse_standard_flag", "mouse_sgr_flag"):
        check_equal(s.flag(name), "0", name + " at the shell")


def case_suspend(s):
    s.start_from_shell()
    s.wait_text(25, 70, "PAGE 1")
    s.keys("C-z")                      # typed at the menu, an ordinary key
    s.keys("Right")
    s.wait_text(25, 70, "PAGE 2")
    menu = s.menu_pid()
    check(s.state(menu) != "T", "Ctrl-Z at the menu stops nothing")
    os.kill(menu, signal.SIGTSTP)
    stopped_at_shell(s)
    s.keys("fg", "Enter")
    s.wait_for("the menu's screen in full",
               lambda: s.text(1, 80, 1) == "\u2557" and not shown(s, "Stopped") and not shown(s, "fg"))
    s.wait_text(25, 70, "PAGE 2")
    check_equal(s.flag("mouse_sgr_flag"), "1", "mouse reporting again")
    s.keys("Left")
    s.wait_text(25, 70, "PAGE 1")
    s.keys("x")
    s.wait_for("the menu to end", lambda: s.state(menu) in (None, "Z"))
    check_equal(s.flag("alternate_on"), "0", "alternate screen after the menu")


def case_stop_and_fg(s):
    s.start_from_shell()
    s.wait_text(25, 70, "PAGE 1")
    os.kill(s.menu_pid(), signal.SIGSTOP)
    s.wait_for("the shell to report the stopped job", lambda: shown(s, "Stopped"))
    s.keys("fg", "Enter")
    s.wait_for("the menu's screen in full",
               lambda: s.text(1, 80, 1) == "\u2557" and not shown(s, "Stopped") and not shown(s, "fg"))
    s.keys("Right")
    s.wait_text(25, 70, "PAGE 2")


def hold_loop(s):
    loop_page(s)
    with open(os.path.join(s.work, "hold"), "w"):
        pass


def case_stop_and_fg_during_child(s):
    # The loop holds off reading until the menu is back in the foreground: a
    # process already waiting in a read would take the line typed at the shell.
    s.start_from_shell()
    start_loop(s)
    os.kill(s.menu_pid(), signal.SIGSTOP)
    s.wait_for("the shell to report the stopped job", lambda: shown(s, "Stopped"))
    s.keys("fg", "Enter")
    s.wait_for("the shell to continue the menu", lambda: s.state(s.menu_pid()) != "T")
    os.unlink(os.path.join(s.work, "hold"))
    check_loop_reads(s, "after fg")
    end_loop_and_page(s)


def case_suspend_during_child_job(s):
    # Under a shell with job control a Ctrl-Z during a child stops the child and
    # the menu; fg continues both, the child with the terminal.
    s.start_from_shell()
    start_loop(s)
    s.keys("C-z")
    stopped_at_shell(s)
    s.keys("fg", "Enter")
    check_loop_reads(s, "after fg")
    end_loop_and_page(s)


def case_closed_stderr(s):
    # Started with 2>&-: the menu's descriptor 2 is /dev/null, not the next pipe
    # or file it opens, and the entries it starts have a standard error.
    s.wait_text(4, 9, "Alpha game")
    check_equal(os.readlink("/proc/%d/fd/2" % s.menu_pid()), "/dev/null", "the menu's descriptor 2")
    s.keys("a")
    s.wait_for("entry 1 to run", lambda: len(s.records()) == 1)
    check_equal(s.records()[0][-1], "stderr=/dev/null", "the child's standard error")
    s.wait_text(4, 9, "Alpha game")


def case_closed_stderr_missing_screen(s):
    # The failure line has nowhere to go, but the menu still ends as it should.
    check_equal(s.exit_status(), 1, "exit status without Screen.VX and standard error")
    check_terminal_given_back(s)


# Keys as the terminal families send them, typed into tmux as raw bytes: each
# extended key reaches the companion with its PC scan code, and none of their
# bytes is taken for a letter (which would start an entry).
KEY_FORMS = (
    ("rxvt Alt+Up", b"\x1b\x1b[A", 0x98),
    ("rxvt Alt+Left", b"\x1b\x1b[D", 0x9B),
    ("rxvt Alt+F1", b"\x1b\x1b[11~", 0x68),
    ("rxvt Shift+F3", b"\x1b[25~", 0x56),
    ("rxvt Shift+F10", b"\x1b[34~", 0x5D),
    ("rxvt Ctrl+F5", b"\x1b[15^", 0x62),
    ("Linux console F1", b"\x1b[[A", 0x3B),
    ("Linux console F5", b"\x1b[[E", 0x3F),
    ("screen F1", b"\x1bOP", 0x3B),
    ("screen F12", b"\x1b[24~", 0x86),
    ("xterm Alt+Down", b"\x1b[1;3B", 0xA0),
    ("xterm Ctrl+F2", b"\x1b[1;5Q", 0x5F),
)


def with_companion(s):
    with open(os.path.join(s.home, "TALVERN.exe"), "wb") as f:
        f.write(b"MZ")


def case_key_forms(s):
    s.wait_text(25, 70, "PAGE 1")
    for number, (name, data, scan) in enumerate(KEY_FORMS, 1):
        s.raw(data)
        s.wait_for("the companion run for " + name, lambda: len(s.records()) >= number)
        check_equal(s.records()[number - 1][1:4], ["argc=2", "arg=[/C]", "arg=[TALVERN 1 %d/writedata]" % scan],
                    "COMSPEC run for %s (%r)" % (name, data))
        s.wait_text(25, 70, "PAGE 1")
    check_equal(len(s.records()), len(KEY_FORMS), "runs: no key form started an entry")


LONG_NAME = "A folder whose name is far longer than the sixty-three bytes DOS allows"

CASES = {
    "screen": (case_screen, {}),
    "paging": (case_paging, {}),
    "launch": (case_launch, {}),
    "mouse": (case_mouse, {}),
    "mono": (case_mono, {"args": ["/mo"]}),
    "exit": (case_exit, {}),
    "missing_screen": (case_missing_screen, {"remove_screen": True}),
    "sigterm": (signal_case(signal.SIGTERM), {}),
    "sighup": (signal_case(signal.SIGHUP), {}),
    "crash": (signal_case(signal.SIGSEGV), {}),
    "resize": (case_resize, {}),
    "small_start": (case_small_start, {"size": (80, 24)}),
    "centred": (case_centred, {}),
    "child_default_colours": (case_child_default_colours, {"term": "xterm-256color"}),
    "shell_banner": (case_shell_banner,
                     {"env": {"COMSPEC": lambda s: os.path.join(os.path.dirname(s.kesta), "kesta-cmd")}}),
    "dumb": (case_refused_terminal, {"term": "dumb"}),
    "parked_cursor": (case_parked_cursor, {"term": "vt100"}),
    "junk_wiped": (case_junk_wiped, {}),
    "block_glyphs": (case_block_glyphs, {"term": "screen", "locale": "C", "prepare": block_screen}),
    "meta_mode": (case_meta_mode, {"env": {"WAIT_FILE": lambda s: os.path.join(s.work, "go")}}),
    "meta_mode_signal": (case_meta_mode_signal, {"env": {"WAIT_FILE": lambda s: os.path.join(s.work, "go")}}),
    "vt100_no_meta": (case_vt100_no_meta, {"term": "vt100", "env": {"WAIT_FILE": lambda s: os.path.join(s.work, "go")}}),
    "memory_limits": (case_memory_limits, {}),
    "eight_colours_ascii": (case_eight_colours_ascii, {"term": "screen", "locale": "C"}),
    "eight_colours_all_pairs": (case_eight_colours_all_pairs,
                                {"term": "screen", "prepare": all_combinations_screen}),
    "no_colours": (case_no_colours, {"term": "vt100"}),
    "interrupt": (case_interrupt, {}),
    "child_leaves_screen": (case_child_leaves_screen, {}),
    "type_ahead": (case_type_ahead, {"env": {"READ_LINE": "1"}}),
    "shell_interrupt": (case_shell_interrupt,
                        {"env": {"COMSPEC": lambda s: os.path.join(os.path.dirname(s.kesta), "kesta-cmd")}}),
    "long_home": (case_long_home, {"home": (LONG_NAME, b"H:\\games\\play")}),
    "deep_home": (case_deep_home, {"home": (DEEP_NAME,)}),
    "key_forms": (case_key_forms, {"prepare": with_companion}),
    "sigterm_during_grandchild": (signal_during_loop(signal.SIGTERM), {"prepare": loop_page}),
    "sighup_during_grandchild": (signal_during_loop(signal.SIGHUP), {"prepare": loop_page}),
    "suspend_during_child": (case_suspend_during_child, {"prepare": loop_page}),
    "no_controlling_terminal": (case_no_controlling_terminal,
                                {"prepare": without_controlling_terminal, "env": {"KESTA": lambda s: s.env_kesta}}),
    "suspend": (case_suspend, {"shell": True}),
    "stop_and_fg": (case_stop_and_fg, {"shell": True}),
    "stop_and_fg_during_child": (case_stop_and_fg_during_child, {"shell": True, "prepare": hold_loop}),
    "suspend_during_child_job": (case_suspend_during_child_job, {"shell": True, "prepare": loop_page}),
    "closed_stderr": (case_closed_stderr,
                      {"wrapper_text": CLOSED_STDERR_WRAPPER, "recorder": STDERR_RECORDER}),
    "closed_stderr_missing_screen": (case_closed_stderr_missing_screen,
                                     {"wrapper_text": CLOSED_STDERR_WRAPPER, "remove_screen": True}),
}


def main():
    list_cases(CASES)
    kesta, name = sys.argv[1], sys.argv[2]
    run, options = CASES[name]
    run_case(kesta, name, name, run, options)


if __name__ == "__main__":
    main()
