#!/usr/bin/env python3
"""The menu in a real xterm on a private Xvfb display, driven by xdotool.

Each case starts its own Xvfb (it picks a free display number itself through
-displayfd, so cases run in parallel), an 80 x 25 xterm in a fixed font, and
in it the menu on a fresh home, run by a wrapper script. COMSPEC names a
recording script: every run is logged with its arguments, the commands
"REC..." and a shell started with no arguments become record_child.py, which
puts the terminal into raw mode and logs every byte it gets until it reads "q".
The wrapper also asks xterm for its private modes (DECRQM) just before the
menu starts and just after it ends, through record_child.py --query.

Reading the screen: xterm's print-immediate() action is bound to F20 with a
translation (the key never reaches the program in the terminal). With
printOptsImmediate 1 it writes the current screen (the alternate one while the
menu shows) to a file named after printFileImmediate plus a timestamp; with
printModeImmediate 2 every cell carries its SGR attributes and ANSI colours.
A read removes the old file, presses F20 and waits until a file with all 25
lines is there; the lines (each "ESC # 5 ... CR LF", trailing blanks left out)
are parsed with tmux_session's SGR reader into cells.

Clicks: the cell size comes from the window's geometry (xwininfo) less the
internal border, divided by 80 x 25; a click goes to the middle of a cell. The
pointer stays inside the window, so that keys (xdotool key, XTEST, never
SendEvent) reach it under Xvfb's pointer-root focus.

Usage: xterm_e2e.py KESTA CASE, or xterm_e2e.py --tmux KESTA CASE for the
same recording children in tmux (TMUX_CASES); --list (with --tmux) lists them.
"""
import glob
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time

from job_control_e2e import end_menu, job_case, loop_reads, screen_text, start_loop, start_menu
from menu_e2e import loop_page
from record_child import recorded_runs
from slow_link_e2e import MESSAGES_BUTTON, check_messages_stay, kesta_cmd, real_companion
from tmux_session import RECORDER, TIMEOUT, Session, check, check_equal, list_cases, page_bytes, parse_capture, run_case

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD_CHILD = os.path.join(HERE, "record_child.py")
ROWS = 25                      # lines of a printed screen
BORDER = 2                     # xterm's internal border, given with -b
PRINT_KEY = "F20"

# RECORDER, and then: "REC..." entries and the shell (when SHELL_RECORDS is set)
# read the terminal with record_child until "q".
CHILD = '"$PYTHON" "$RECORD_CHILD" --log "$W/child" --until q --total 30'
# SETMODES sets the modes a program may leave behind and ends; QUERY asks for
# the private modes as a program starts with them.
SET_MODES = r"\033[?1h\033=\033[?2004h\033[?1004h\033[?1003h\033[?1007h"
QUERY = '"$PYTHON" "$RECORD_CHILD" --query --total 10 --log "$W/modes-child"'
assert RECORDER.count('case "$2" in\n') == 1
# With COMPANION_QUERIES set the companion's runs ask for the modes too and then
# read the terminal until "q", so that the screen they were given can be printed.
COMPANION_QUERY = '"$PYTHON" "$RECORD_CHILD" --query --until q --total 30 --log "$W/companion"'
XRECORDER = RECORDER.replace('case "$2" in\n', 'case "$2" in\nREC*) exec %s ;;\n' % CHILD
                             + "SETMODES*) printf '%s' ;;\n" % SET_MODES + "QUERY*) exec %s ;;\n" % QUERY
                             + 'TALVERN*) if [ -n "$COMPANION_QUERIES" ]; then exec %s; fi ;;\n' % COMPANION_QUERY) + (
    'if [ $# -eq 0 ] && [ -n "$SHELL_RECORDS" ]; then exec %s; fi\n' % CHILD)

XWRAPPER = """#!/bin/sh
trap '' INT QUIT
ulimit -c 0
echo BEFORE-KESTA
stty -g > "$W/stty-before"
"$PYTHON" "$RECORD_CHILD" --query --total 10 --log "$W/modes-before"
"$KESTA" "$@" 2> "$W/stderr"
echo $? > "$W/rc.tmp"
stty -g > "$W/stty-after"
"$PYTHON" "$RECORD_CHILD" --query --total 10 --log "$W/modes-after"
mv "$W/rc.tmp" "$W/rc"
exec sleep 600
"""

MODE_NAMES = {1000: "mouse press/release reports", 1002: "mouse drag reports", 1003: "mouse motion reports",
              1006: "SGR mouse coordinates", 1049: "alternate screen", 25: "visible cursor",
              1036: "ESC-prefixed meta (metaSendsEscape)", 1: "application cursor keys",
              66: "application keypad", 2004: "bracketed paste", 1004: "focus reports", 1007: "alternate scroll"}
MODE_VALUES = {"0": "unknown", "1": "set", "2": "reset", "3": "permanently set", "4": "permanently reset"}
MOUSE_REPORT = re.compile(rb"\x1b\[<|\x1b\[M|\d+;\d+;\d+[Mm]")


def rec_page(s):
    """Page 1: three recording entries on the left, one on the right."""
    entries = [(b"Record one", b"D:\\Home", b"REC1"),
               (b"Record two", b"D:\\Home", b"REC2"),
               (b"Record three", b"D:\\Home", b"REC3")]
    entries += [(b"", b"", b"")] * 7
    entries.append((b"Record right", b"D:\\Home", b"REC4"))
    with open(os.path.join(s.home, "1"), "wb") as f:
        f.write(page_bytes(s.kesta, entries))


def with_companion(s):
    rec_page(s)
    with open(os.path.join(s.home, "TALVERN.exe"), "wb") as f:
        f.write(b"MZ")


class XtermSession(Session):
    """The menu in an xterm on its own Xvfb display; resources are extra
    "name: value" X resources of the xterm."""

    def __init__(self, kesta, case, resources=(), env=None, prepare=None, **options):
        self.resources = list(resources)
        self.xvfb = self.xterm = None
        self.display = None
        variables = {"PYTHON": sys.executable, "RECORD_CHILD": RECORD_CHILD}
        variables.update(env or {})
        super().__init__(kesta, case, term="xterm", recorder=XRECORDER, wrapper_text=XWRAPPER,
                         env=variables, prepare=lambda s: (prepare or rec_page)(s), **options)

    # ----- starting and ending

    def start(self, command, size):
        try:
            self.start_display()
            self.start_xterm(command, size)
        except BaseException:
            self.close()
            raise

    def start_display(self):
        read_end, write_end = os.pipe()
        with open(os.path.join(self.work, "xvfb.log"), "w") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                 "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([read_end], [], [], max(left, 0))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                raise AssertionError("Xvfb gave no display number:\n" + self.file("xvfb.log"))
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def start_xterm(self, command, size):
        resources = ["printFileImmediate: " + os.path.join(self.work, "shot"),
                     "printOptsImmediate: 1", "printModeImmediate: 2",
                     "VT100.translations: #override <Key>%s: print-immediate()" % PRINT_KEY] + self.resources
        arguments = ["xterm", "-geometry", "%dx%d+0+0" % size, "-b", str(BORDER), "-fa", "Monospace",
                     "-fs", "10"]
        for resource in resources:
            arguments += ["-xrm", "XTerm*" + resource]
        environment = {"DISPLAY": self.display, "PATH": "/usr/bin:/bin", "HOME": self.work,
                       "LC_ALL": "C.UTF-8"}
        with open(os.path.join(self.work, "xterm.log"), "w") as log:
            self.xterm = subprocess.Popen(arguments + ["-e"] + command, cwd=self.home, env=environment,
                                          stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        self.window = None

        def window_shown():
            found = self.xdo("search", "--onlyvisible", "--class", "XTerm", check_status=False).split()
            self.window = found[0] if found else None
            return self.window is not None

        self.wait_for("the xterm window", window_shown)
        info = subprocess.run(["xwininfo", "-id", self.window], capture_output=True, text=True,
                              env=self.x_env(), timeout=10).stdout

        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", info).group(1))

        self.origin = (field("Absolute upper-left X"), field("Absolute upper-left Y"))
        width, height = field("Width") - 2 * BORDER, field("Height") - 2 * BORDER
        check(width % size[0] == 0 and height % size[1] == 0,
              "window of %dx%d pixels inside the border is not %dx%d whole cells" % ((width, height) + tuple(size)))
        self.cell_size = (width // size[0], height // size[1])
        # The pointer rests on the status line (no click region there) so that
        # the window has the keyboard.
        self.xdo("mousemove", *self.pixel(25, 40))

    def close(self):
        for process in (self.xterm, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    # ----- X input

    def x_env(self):
        return {"DISPLAY": self.display, "PATH": "/usr/bin:/bin"}

    def xdo(self, *args, check_status=True):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                                env=self.x_env(), timeout=10)
        if check_status and result.returncode != 0:
            raise AssertionError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr))
        return result.stdout

    def pixel(self, row, column):
        """The screen pixel in the middle of the cell at 1-based row and column."""
        return (self.origin[0] + BORDER + (column - 1) * self.cell_size[0] + self.cell_size[0] // 2,
                self.origin[1] + BORDER + (row - 1) * self.cell_size[1] + self.cell_size[1] // 2)

    def click(self, row, column, how="click"):
        """A left click: "click" is xdotool's own (a few ms between press and
        release), "fast" a press and a release in one go."""
        x, y = self.pixel(row, column)
        if how == "click":
            self.xdo("mousemove", "--sync", x, y, "click", "1")
        else:
            self.xdo("mousemove", "--sync", x, y, "mousedown", "1", "mouseup", "1")

    CTRL_Z = "ctrl+z"

    def keys(self, *keys):
        self.xdo("key", *keys)

    def type_line(self, text):
        """Types text as keys, then Return (for a shell in the xterm)."""
        self.xdo("type", "--delay", "10", text)
        self.keys("Return")

    # ----- the screen

    def screen(self):
        for old in glob.glob(os.path.join(self.work, "shot*")):
            os.unlink(old)
        self.xdo("key", PRINT_KEY)
        deadline = time.monotonic() + TIMEOUT
        pressed = time.monotonic()
        while True:
            # A key that a busy xterm never saw (a loaded machine) is pressed again.
            if time.monotonic() - pressed > 2 and not glob.glob(os.path.join(self.work, "shot*")):
                self.xdo("key", PRINT_KEY)
                pressed = time.monotonic()
            for path in glob.glob(os.path.join(self.work, "shot*")):
                with open(path, "rb") as f:
                    data = f.read()
                if data.count(b"\n") >= ROWS:
                    text = data.decode("utf-8", "replace").replace("\r", "")
                    text = re.sub("\x1b#[0-9]", "", text)
                    return parse_capture(text)[:ROWS]
            if time.monotonic() > deadline:
                raise AssertionError("xterm printed no screen to " + self.work)
            time.sleep(0.02)

    def snapshot(self):
        try:
            text = "\n".join("".join(c.ch for c in row) for row in self.screen())
        except AssertionError as error:
            text = str(error)
        return "screen:\n%s\n%s" % (text, self.report())

    # ----- what the children saw

    def child_runs(self):
        """record_child runs: each a dict with its bytes and how it ended (None: still reading)."""
        return recorded_runs(os.path.join(self.work, "child"))

    def modes(self, name):
        """The DECRQM answers of the wrapper's query, mode number -> Ps."""
        answers = {}
        for line in self.file(name).splitlines():
            word = line.split()
            if word[0] == "mode":
                answers[int(word[1])] = word[2]
        return answers

    def report(self):
        lines = ["COMSPEC runs: %r" % self.records()]
        for n, run in enumerate(self.child_runs(), 1):
            lines.append("recording child %d (%s): %r" % (n, "ended: " + run["end"] if run["end"] else "running",
                                                          run["bytes"]))
        return "\n".join(lines)

    def wait_menu(self, page=1):
        self.wait_text(25, 70, "PAGE %d" % page)


class TmuxRecordingSession(XtermSession):
    """The same home, recorder and wrapper in tmux instead: the terminal the
    other end-to-end tests use, where a click's two reports can be sent as one
    burst of bytes."""

    def __init__(self, kesta, case, **options):
        super().__init__(kesta, case, **options)

    start = Session.start
    close = Session.close
    keys = Session.keys
    screen = Session.screen

    def click(self, row, column, how="burst"):
        self.raw(b"\x1b[<0;%d;%dM\x1b[<0;%d;%dm" % (column, row, column, row))

    def snapshot(self):
        return Session.snapshot(self) + "\n" + self.report()


# ----- checks ---------------------------------------------------------------

def describe_bytes(data):
    reports = MOUSE_REPORT.findall(data)
    return "%r%s" % (data, " (mouse report bytes: %r)" % reports if reports else "")


def launch_and_record(s, start, what):
    """start() makes the menu run a recording child; it must get nothing but the
    "q" that ends it, and the menu must then take keys again without having
    started anything else."""
    runs, launches = len(s.child_runs()), len(s.records())
    start()
    s.wait_for(what + " to start a recording child",
               lambda: len(s.child_runs()) == runs + 1 and s.child_runs()[-1]["ready"])
    s.keys("q")
    s.wait_for("the recording child of %s to end on q" % what, lambda: s.child_runs()[-1]["end"] is not None)
    run = s.child_runs()[-1]
    check(run["bytes"] == b"q", "%s: the child should have read only the q typed to it, it read %s"
          % (what, describe_bytes(run["bytes"])))
    # The menu reads keys again: it pages. A release that started another run
    # would have been read before these keys, and that run would have taken them.
    s.keys("Right")
    s.wait_menu(2)
    s.keys("Left")
    s.wait_menu(1)
    check_equal(len(s.records()), launches + 1, "COMSPEC runs after %s (%s)" % (what, s.report()))
    check_equal(len(s.child_runs()), runs + 1, "recording children after " + what)


def check_normal_modes(s, name, what, screen="2"):
    """The modes xterm answered in the query logged to name are the normal
    ones: as before the menu for those a user sets, off for the others."""
    before, after = s.modes("modes-before"), s.modes(name)
    problems = []
    expected = {1000: "2", 1002: "2", 1003: "2", 1006: "2", 1049: screen, 25: "1", 1: "2", 66: "2", 2004: "2",
                1004: "2", 1036: before.get(1036), 1007: before.get(1007)}
    for mode, value in expected.items():
        if after.get(mode) != value:
            problems.append("mode %d (%s): expected %s, xterm answers %s" % (
                mode, MODE_NAMES[mode], MODE_VALUES.get(value, value), MODE_VALUES.get(after.get(mode), "nothing")))
    check(not problems, "terminal modes %s:\n  " % what + "\n  ".join(problems) + "\n(before the menu: %r)" % before)


def check_modes_given_back(s):
    check_normal_modes(s, "modes-after", "after the menu ended")


# ----- the cases ------------------------------------------------------------

# Cells clicked: both ends of the left half's entry lines, the middle, the right half.
CLICKS = ((4, 20, "Record one"), (6, 2, "Record two"), (8, 39, "Record three"), (4, 41, "Record right"),
          (4, 79, "Record right"))


def click_case(how):
    def run(s):
        s.wait_text(4, 9, "Record one")
        for row, column, title in CLICKS:
            launch_and_record(s, lambda: s.click(row, column, how),
                              "a %s on %r at row %d column %d" % (how, title, row, column))
    return run


def case_click_held(s):
    # The button goes up only once the child reads the terminal.
    s.wait_text(4, 9, "Record one")
    x, y = s.pixel(6, 20)

    def press():
        s.xdo("mousemove", "--sync", x, y, "mousedown", "1")
        s.wait_for("the child to read the terminal", lambda: s.child_runs() and s.child_runs()[-1]["ready"])
        s.xdo("mouseup", "1")

    launch_and_record(s, press, "a press on 'Record two', released while the child runs")


def case_shell_button(s):
    s.wait_menu()
    launch_and_record(s, lambda: s.click(19, 50), "a click on the shell button")
    check_equal(s.records()[-1][1], "argc=0", "the shell button runs COMSPEC without arguments")


def case_exit_button(s):
    s.wait_menu()
    s.click(19, 70)
    check_equal(s.exit_status(), 0, "exit status after the exit button")
    check_modes_given_back(s)


def case_restore(s):
    s.wait_menu()
    s.keys("x")
    check_equal(s.exit_status(), 0, "exit status of x")
    check_equal(s.file("stty-after"), s.file("stty-before"), "terminal modes (stty) after the menu")
    check_modes_given_back(s)
    s.wait_for("the user's own screen with BEFORE-KESTA",
               lambda: any("BEFORE-KESTA" in "".join(c.ch for c in row) for row in s.screen()))


def modes_page(s):
    entries = [(b"Sets modes", b"D:\\Home", b"SETMODES"), (b"Query", b"D:\\Home", b"QUERY"),
               (b"xabc", b"D:\\Home", b"SETMODES")]
    with open(os.path.join(s.home, "1"), "wb") as f:
        f.write(page_bytes(s.kesta, entries))


def case_child_modes(s):
    # A program leaves its modes set: the next program starts in the normal
    # ones (on the menu's screen buffer), and so does the shell after "x".
    s.wait_text(4, 9, "Sets modes")
    s.keys("a")
    s.wait_for("the program that sets the modes", lambda: len(s.records()) == 1)
    s.wait_text(4, 9, "Sets modes")
    s.keys("b")
    s.wait_for("the query of the next program", lambda: "end" in s.file("modes-child")
               if os.path.exists(os.path.join(s.work, "modes-child")) else False)
    check_normal_modes(s, "modes-child", "as the next program starts", screen="1")
    s.wait_text(4, 9, "Sets modes")
    s.keys("a")
    s.wait_for("the program that sets the modes again", lambda: len(s.records()) == 3)
    s.wait_text(4, 9, "Sets modes")
    s.keys("x")
    check_equal(s.exit_status(), 0, "exit status of x")
    check_modes_given_back(s)


def case_paste_selection(s):
    # The word "xabc" of a title, selected with Shift and a double click and
    # pasted with Shift and the middle button, as a user pastes over mouse
    # reporting: the menu takes no keys from it.
    s.wait_text(8, 9, "xabc")
    x, y = s.pixel(8, 10)
    s.xdo("mousemove", "--sync", x, y, "keydown", "shift", "click", "--repeat", "2", "1", "keyup", "shift")
    x, y = s.pixel(25, 40)
    s.xdo("mousemove", "--sync", x, y, "keydown", "shift", "click", "2", "keyup", "shift")
    s.keys("Right")
    s.wait_menu(2)
    check(not os.path.exists(os.path.join(s.work, "rc")), "the menu still runs after the paste")
    check_equal(s.records(), [], "programs started by the paste")


def companion_case(key, scan):
    def run(s):
        s.wait_menu()
        s.keys(key)
        expected = ["argc=2", "arg=[/C]", "arg=[TALVERN 1 %d/writedata]" % scan]
        try:
            s.wait_for("the companion run", lambda: len(s.records()) == 1)
        except AssertionError as error:
            raise AssertionError("%s should reach the menu as scan code %02Xh and run the companion, "
                                 "COMSPEC %s; it ran nothing.\n%s" % (key, scan, " ".join(expected[1:]), error)) from None
        check_equal(s.records()[0][1:4], expected, "COMSPEC run of the companion for " + key)
        s.wait_menu()
    return run


def case_companion_screen(s):
    # The companion starts on the menu's screen in its colours, and xterm's
    # cursor is hidden as it asks (an ordinary program's is shown: child_modes).
    s.wait_menu()
    s.keys("F2")
    s.wait_for("the companion to read its terminal", lambda: "\nready" in s.file("companion")
               if os.path.exists(os.path.join(s.work, "companion")) else False)
    screen = s.screen()
    corner, title = screen[0][0], screen[3][8]
    check_equal((corner.ch, corner.bg), ("\u2554", 4), "the border's corner on blue under the companion")
    check_equal((title.ch, title.fg, title.bold), ("R", 3, True), "the first title in yellow under the companion")
    s.keys("q")
    s.wait_for("the companion to end on q", lambda: "\nend " in s.file("companion"))
    check_equal(s.modes("companion").get(25), "2", "xterm's visible-cursor mode (2: reset) as the companion starts")
    s.wait_menu()


def double_click_case(row, column, what):
    # The real talvern: the second click of the pair must not dismiss it.
    def run(s):
        s.wait_menu()
        x, y = s.pixel(row, column)
        s.xdo("mousemove", "--sync", x, y, "click", "--repeat", "2", "--delay", "100", "1")
        check_messages_stay(s, "a double click on " + what)
    return run


def case_screen(s):
    s.wait_text(4, 9, "Record one")
    corner, title = s.cell(1, 1), s.cell(4, 9)
    check_equal(corner.ch, "\u2554", "the border's corner glyph")
    check_equal(corner.bg, 4, "the border's blue background")
    check_equal(s.text(2, 1, 6), "\u2190[2J\u2022\u263a", "control bytes of Screen.VX shown as glyphs")
    check_equal(s.text(4, 48, 12), "Record right", "the right half's first title")
    check_equal((title.fg, title.bold), (3, True), "titles in yellow (bold brown in 8 colours)")
    check_equal(s.text(25, 1, 7), "D:\\Home", "status line")


def query_modes(s, name):
    """Asks xterm for its private modes from the shell, into the log name."""
    s.type_line('"$PYTHON" "$RECORD_CHILD" --query --total 10 --log "$W/%s"' % name)
    path = os.path.join(s.work, name)
    s.wait_for("the answer to the mode query", lambda: os.path.exists(path) and "\nend " in "\n" + s.file(name))


def case_meta_after_stop(s):
    # Escape-prefixed Alt after a Ctrl-Z in the menu's child and fg, and after
    # a stop of the menu itself (which gives nothing back) and fg: x still gives
    # xterm back the value it had before the menu.
    def stopped_screen():
        return s.state(s.menu) == "T" and "Stopped" in screen_text(s)

    s.wait_for("the shell's prompt", lambda: s.text(1, 1, 2) == "$ ")
    query_modes(s, "modes-before")
    start_menu(s)
    start_loop(s)
    s.keys(s.CTRL_Z)
    s.wait_for("the shell to report the stopped menu", stopped_screen)
    s.type_line("fg")
    loop_reads(s, "after fg")
    s.type_line("bye")
    s.wait_text(25, 70, "PAGE 1")
    os.kill(s.menu, signal.SIGSTOP)
    s.wait_for("the shell to report the stopped menu", stopped_screen)
    s.type_line("fg")
    s.wait_for("the menu's screen in full", lambda: s.text(1, 80, 1) == "\u2557" and s.text(25, 70, 6) == "PAGE 1"
               and "Stopped" not in screen_text(s))
    end_menu(s)
    query_modes(s, "modes-after")
    check_modes_given_back(s)


CASES = {
    "screen": (case_screen, {}),
    "child_modes": (case_child_modes, {"prepare": modes_page}),
    "paste_selection": (case_paste_selection, {"prepare": modes_page}),
    "click_entry": (click_case("click"), {}),
    "click_fast": (click_case("fast"), {}),
    "click_held": (case_click_held, {}),
    "shell_button": (case_shell_button, {"env": {"SHELL_RECORDS": "1"}}),
    "exit_button": (case_exit_button, {}),
    "function_key": (companion_case("F1", 0x3B), {"prepare": with_companion}),
    "alt_letter": (companion_case("alt+a", 0x1E), {"prepare": with_companion}),
    "companion_screen": (case_companion_screen, {"prepare": with_companion, "env": {"COMPANION_QUERIES": "1"}}),
    "restore": (case_restore, {}),
    "restore_meta_set": (case_restore, {"resources": ["metaSendsEscape: true"]}),
    "double_click_messages": (double_click_case(*MESSAGES_BUTTON, "the messages button"),
                              {"prepare": real_companion, "env": {"COMSPEC": kesta_cmd}}),
    "double_click_entry": (double_click_case(4, 20, "an entry that runs TALVERN"),
                           {"prepare": real_companion, "env": {"COMSPEC": kesta_cmd}}),
    # The menu as a job of an interactive bash in the xterm.
    "job_child_bg": (job_case(True, "ctrl-z", "bg"), {"shell": True, "prepare": loop_page}),
    "job_idle_stop_cont": (job_case(False, "STOP", "CONT"), {"shell": True}),
    "meta_after_stop": (case_meta_after_stop, {"shell": True, "prepare": loop_page,
                                               "resources": ["metaSendsEscape: false"]}),
}


# In tmux: press and release in one burst on every entry cell and the shell
# button; the menu and the children read the same bytes an xterm would send.
TMUX_CASES = {
    "click_burst": (click_case("burst"), {}),
    "shell_button_burst": (case_shell_button, {"env": {"SHELL_RECORDS": "1"}}),
}


def main():
    tmux = "--tmux" in sys.argv[1:]
    arguments = [a for a in sys.argv[1:] if a != "--tmux"]
    if tmux:
        list_cases(TMUX_CASES)
    list_cases(CASES, {name: ["xterm"] for name in CASES})
    name = arguments[1]
    if tmux:
        run, options = TMUX_CASES[name]
        run_case(arguments[0], name, "rec-" + name, run, options, kind=TmuxRecordingSession)
    else:
        run, options = CASES[name]
        run_case(arguments[0], name, "xterm-" + name, run, options, kind=XtermSession)


if __name__ == "__main__":
    main()
