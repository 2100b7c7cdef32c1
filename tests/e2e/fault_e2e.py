#!/usr/bin/env python3
"""Faults around the menu in a real terminal: signals while a child runs,
children that fail or leave the terminal in a mess, resizes, a broken COMSPEC,
files that change or vanish, hostile bytes and many launches in a row. Each case
ends with the terminal as it was found and nothing lost.

Usage: fault_e2e.py KESTA CASE
"""
import os
import signal
import sys
import time

from menu_e2e import check_screen_failure
from tmux_session import check, check_equal, check_terminal_given_back, glyph, list_cases, page_bytes, run_case

# The interpreter: records each run, then acts out the command's first word.
INTERPRETER = r"""#!/bin/sh
{ echo "cwd=$(pwd -P 2>/dev/null)"; echo "argc=$#"; for a in "$@"; do echo "arg=[$a]"; done
  echo "stty=$(stty -a | tr '\n' ' ')"; echo "end"; } >> "$KESTA_TEST_LOG"
case "$2" in
HANG*) echo $$ > "$W/child"; exec sleep 30 ;;
WAIT*) n=0; while [ ! -e "$W/go" ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done ;;
FAIL*) exit 3 ;;
KILLED*) kill -KILL $$ ;;
RAW*) stty raw -echo; printf '\033[?25l\033[?1l' ;;
RMHOME*) rm -rf "$W/d/Home" ;;
TALVERN*writedata*) cp "$W/new-page" "$W/d/Home/1" ;;
esac
"""

# For the launch loop: as little as a run can be.
COUNTER = """#!/bin/sh
echo run >> "$KESTA_TEST_LOG"
"""

HOME_DIR = b"D:\\Home"
FAULT_PAGE = [(b"Hang", b"HANG"), (b"Wait", b"WAIT"), (b"Fail", b"FAIL"), (b"Killed", b"KILLED"),
              (b"Raw", b"RAW"), (b"Remove home", b"RMHOME"), (b"Quick", b"QUICK")]


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


def fault_page(s):
    write_file(os.path.join(s.home, "1"), page_bytes(s.kesta, [(t, HOME_DIR, c) for t, c in FAULT_PAGE]))


def entry_position(k):
    """Row and column of entry k's title."""
    return (2 * k + 2, 9) if k <= 10 else (2 * (k - 10) + 2, 48)


def wait_menu(s, page=1):
    s.wait_text(25, 70, "PAGE %-5d" % page)
    s.wait_text(1, 80, "\u2557")


def quit_menu(s):
    s.keys("x")
    check_equal(s.exit_status(), 0, "exit status of x")
    check_terminal_given_back(s)


def process_gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1][0] == "Z"   # a zombie is gone but for its parent
    except OSError:
        return True


# ----- signals while a child runs ------------------------------------------

def signal_during_child(number):
    def run(s):
        s.wait_text(4, 9, "Hang")
        s.keys("a")
        s.wait_for("the child to start", lambda: os.path.exists(os.path.join(s.work, "child")))
        child = int(s.file("child"))
        os.kill(s.menu_pid(), number)
        check_equal(s.exit_status(), 128 + number, "status after signal %d" % number)
        s.wait_for("the child to end with the menu", lambda: process_gone(child))
        check_terminal_given_back(s)
    return run


# ----- children that fail or leave a mess -----------------------------------

def case_child_faults(s):
    wait_menu(s)
    # Non-zero exit, death by a signal, raw mode with the cursor hidden: after
    # each the menu is back whole, and the next child gets the usual modes.
    for key, title in (("c", "Fail"), ("d", "Killed"), ("e", "Raw")):
        done = len(s.records()) + 1
        s.keys(key)
        s.wait_for(title + " to run", lambda: len(s.records()) == done)
        wait_menu(s)
        s.wait_text(4, 9, "Hang")
        s.wait_text(*entry_position(ord(key) - 96), title)
        check_equal(s.flag("cursor_flag"), "0", "cursor hidden again after " + title)
    s.keys("g")
    s.wait_for("Quick's record", lambda: len(s.records()) == 4 and s.records()[3][-1].startswith("stty="))
    stty = s.records()[3][-1]
    check(" icanon" in stty and " echo " in stty, "normal modes after a raw child: " + stty)
    wait_menu(s)
    s.keys("Right")                    # keys still work
    wait_menu(s, 2)
    quit_menu(s)


def case_resize_during_child(s):
    wait_menu(s)
    s.keys("b")
    s.wait_for("the child to run", lambda: len(s.records()) == 1)
    s.tmux("resize-window", "-x", "100", "-y", "30")
    s.tmux("resize-window", "-x", "70", "-y", "22")
    write_file(os.path.join(s.work, "go"), b"")
    # The size the terminal had when the child ended: too small, so the note.
    s.wait_for("the size note", lambda: any(s.text(row, 1, 70).strip().endswith("this one is 70 x 22.")
                                            for row in range(1, 23)))
    s.tmux("resize-window", "-x", "80", "-y", "25")
    wait_menu(s)
    s.wait_text(6, 9, "Wait")
    quit_menu(s)


def case_small_terminal(s):
    # Too small for the screen: a note says what is needed, and keys still work.
    s.wait_for("the size note", lambda: any("needs a terminal of 80 x 25;" in s.text(row, 1, 50)
                                            for row in range(1, 21)))
    check(any(s.text(row, 1, 50).strip() == "this one is 50 x 20." for row in range(1, 21)),
          "the note names the terminal's size")
    s.keys("Right")
    s.tmux("resize-window", "-x", "80", "-y", "25")
    wait_menu(s, 2)
    quit_menu(s)


# ----- COMSPEC ---------------------------------------------------------------

def long_interpreter(s):
    """A real copy of the interpreter at a path of more than 384 bytes."""
    folder = s.work
    for part in range(4):
        folder = os.path.join(folder, chr(ord("a") + part) * 100)
    os.makedirs(folder)
    path = os.path.join(folder, "interpreter")
    with open(s.recorder) as src, open(path, "w") as dst:
        dst.write(src.read())
    os.chmod(path, 0o755)
    s.long_interpreter = path


def case_comspec(s):
    s.wait_text(4, 9, "Alpha game")
    s.keys("a", "s")                   # an entry and the shell: nothing can run
    s.wait_text(25, 1, "D:\\Home")
    s.keys("Right")                    # the menu goes on answering after both
    wait_menu(s, 2)
    check_equal(s.records(), [], "runs without a usable COMSPEC")
    check(not os.path.exists(os.path.join(s.work, "rc")), "the menu is still running")
    quit_menu(s)


def case_comspec_unset(s):
    # Without COMSPEC the menu is given the kesta-cmd beside kesta: the shell
    # is that interpreter, and "exit" brings the menu back.
    s.wait_text(4, 9, "Alpha game")
    s.keys("s")
    s.wait_text(1, 1, "Type <EXIT> to return to Menu Kesta")
    s.keys("exit", "Enter")
    wait_menu(s)
    check(not os.path.exists(os.path.join(s.work, "rc")), "the menu is still running")
    quit_menu(s)


# ----- files -----------------------------------------------------------------

def case_unreadable_screen(s):
    check_screen_failure(s, "with an unreadable Screen.VX")


def case_pages_unreadable_or_folder(s):
    # Page 2 cannot be opened for reading, page 3 is a folder: both are absent
    # pages, shown empty; the menu goes on.
    wait_menu(s)
    for page in (2, 3):
        s.keys("Right")
        wait_menu(s, page)
        s.wait_text(4, 9, " " * 30)
    s.keys("Left", "Left")
    s.wait_text(4, 9, "Alpha game")
    quit_menu(s)


def case_pages_change(s):
    wait_menu(s)
    page2 = os.path.join(s.home, "2")
    replacement = page2 + ".new"
    write_file(replacement, page_bytes(s.kesta, [(b"Replaced", HOME_DIR, b"QUICK")]))
    os.rename(replacement, page2)      # replaced while the menu runs: read afresh
    s.keys("Right")
    s.wait_text(4, 9, "Replaced")
    s.keys("Left")
    s.wait_text(4, 9, "Alpha game")
    os.unlink(page2)                   # removed: an empty page
    s.keys("Right")
    wait_menu(s, 2)
    s.wait_text(4, 9, " " * 30)
    # Cut short: the menu ends with its message, the terminal given back.
    write_file(os.path.join(s.home, "1"), b"x" * 1529)
    s.keys("Left")
    check_equal(s.exit_status(), 1, "status after a short page file")
    message = s.file("stderr")
    check(message.startswith("kesta: 1: ") and message.count("\n") == 1, "one line naming page 1: %r" % message)
    check_terminal_given_back(s)


def companion_writes(s):
    fault_page(s)
    write_file(os.path.join(s.home, "TALVERN.exe"), b"")
    write_file(os.path.join(s.work, "new-page"), page_bytes(s.kesta, [(b"Written by the companion", HOME_DIR, b"X")]))


def case_writedata(s):
    s.wait_text(4, 9, "Hang")
    s.keys("F1")
    s.wait_for("the companion to run", lambda: len(s.records()) == 1)
    check_equal(s.records()[0][2:4], ["arg=[/C]", "arg=[TALVERN 1 59/writedata]"], "companion command")
    s.wait_text(4, 9, "Written by the companion")
    wait_menu(s)
    quit_menu(s)


def case_home_removed(s):
    wait_menu(s)
    s.keys("f")
    s.wait_for("the child to run", lambda: len(s.records()) == 1)
    s.wait_for("the home to go", lambda: not os.path.exists(s.home))
    s.wait_text(14, 9, "Remove home")      # the table is kept: the page is repainted
    wait_menu(s)
    s.keys("Right")                        # pages are looked for where the child left off
    wait_menu(s, 2)
    s.wait_text(4, 9, " " * 30)
    s.keys("a")                            # its folder is gone: nothing runs
    s.keys("Left")
    wait_menu(s)
    s.wait_text(4, 9, " " * 30)
    check_equal(len(s.records()), 1, "runs after the home went")
    quit_menu(s)


# ----- hostile bytes -----------------------------------------------------------

SEQUENCES = b"\x1b]0;owned\x07\x1b[2J\x9b2J\x1bP+q\x1b\\\x07\x0e"


def every_byte(s):
    titles = bytes(range(256)).ljust(9 * 30, b" ")
    entries = [(titles[30 * i:30 * i + 30], b"d:\\nowhere" + SEQUENCES, b"Q") for i in range(9)]
    # A folder with every byte: nothing runs. A command with every byte: it runs.
    entries.append((b"Every byte in the folder", bytes(range(1, 31)), b"QUICK"))
    entries.append((b"Every byte in the command", HOME_DIR + b"\0" + SEQUENCES, b"QUICK " + SEQUENCES))
    entries.append((b"Sequences", HOME_DIR, SEQUENCES + bytes(range(0xE0, 0x100))))
    write_file(os.path.join(s.home, "1"), page_bytes(s.kesta, entries))
    write_file(os.path.join(s.home, "2"), page_bytes(s.kesta, [(b"High", HOME_DIR, bytes(range(128, 158)))]))
    s.title_before = None


def case_every_byte(s):
    wait_menu(s)
    s.title_before = s.flag("pane_title")

    def check_untouched(when):
        check_equal(s.flag("pane_title"), s.title_before, "terminal title " + when)
        check_equal(s.flag("window_bell_flag"), "0", "bell " + when)
        check_equal(s.flag("alternate_on"), "1", "alternate screen " + when)
        check_equal(s.flag("cursor_flag"), "0", "cursor hidden " + when)
        check_equal(s.flag("mouse_sgr_flag"), "1", "mouse reporting " + when)

    expected = "".join(glyph(b) for b in range(256)).ljust(270)
    for i in range(9):
        row, column = entry_position(i + 1)
        check_equal(s.text(row, column, 30), expected[30 * i:30 * i + 30], "glyphs of title %d" % (i + 1))
    check_untouched("after the paint")
    s.keys("j", "k", "l")
    s.wait_for("two children", lambda: len(s.records()) == 2)
    wait_menu(s)
    s.wait_text(*entry_position(11), "Every byte in the command")
    check_untouched("after the children")
    check_equal(s.records()[0][0], "cwd=" + os.path.realpath(s.home), "a zero byte ends the folder")
    s.keys("Right")
    s.wait_text(4, 9, "High")
    check_untouched("after paging")
    quit_menu(s)


# ----- many launches -----------------------------------------------------------

def proc_figures(pid):
    with open("/proc/%d/status" % pid) as f:
        status = dict(line.split(":", 1) for line in f)
    return int(status["VmRSS"].split()[0]), len(os.listdir("/proc/%d/fd" % pid))


def case_hundred_launches(s):
    s.wait_text(*entry_position(7), "Quick")
    menu = s.menu_pid()

    def launches():
        if not os.path.exists(s.log):
            return 0
        with open(s.log) as f:
            return f.read().count("run\n")

    figures = []
    for n in range(1, 101):
        s.keys("g")
        s.wait_for("launch %d" % n, lambda: launches() == n)
        wait_menu(s)
        if n in (10, 100):
            figures.append(proc_figures(menu))
    (rss10, fds10), (rss100, fds100) = figures
    check_equal(fds100, fds10, "open descriptors after 100 launches")
    # A sanitized build keeps freed blocks in quarantine, so its resident size
    # grows by design; there LeakSanitizer checks the menu's memory at exit.
    if not os.environ.get("KESTA_SANITIZED"):
        check(rss100 - rss10 <= 64, "resident memory grew from %d KB to %d KB" % (rss10, rss100))
    quit_menu(s)


NOBODY = (65534, 65534)


def unreadable(*names):
    def prepare(s):
        for name in names:
            os.chmod(os.path.join(s.home, name), 0)
    return prepare


def page3_folder(s):
    unreadable("2")(s)
    os.mkdir(os.path.join(s.home, "3"))


CASES = {
    "sigterm_during_child": (signal_during_child(signal.SIGTERM), {"prepare": fault_page}),
    "sighup_during_child": (signal_during_child(signal.SIGHUP), {"prepare": fault_page}),
    "child_faults": (case_child_faults, {"prepare": fault_page}),
    "resize_during_child": (case_resize_during_child, {"prepare": fault_page}),
    "small_terminal": (case_small_terminal, {"size": (50, 20)}),
    "comspec_unset": (case_comspec_unset, {"env": {"COMSPEC": None}}),
    "comspec_empty": (case_comspec, {"env": {"COMSPEC": ""}}),
    "comspec_missing": (case_comspec, {"env": {"COMSPEC": "$RECORDER.missing"}}),
    "comspec_folder": (case_comspec, {"env": {"COMSPEC": "/usr/bin"}}),
    "unreadable_screen": (case_unreadable_screen, {"prepare": unreadable("Screen.VX"), "run_as": NOBODY}),
    "pages_unreadable_or_folder": (case_pages_unreadable_or_folder, {"prepare": page3_folder, "run_as": NOBODY}),
    "pages_change": (case_pages_change, {}),
    "writedata": (case_writedata, {"prepare": companion_writes}),
    "home_removed": (case_home_removed, {"prepare": fault_page}),
    "every_byte": (case_every_byte, {"prepare": every_byte}),
    "hundred_launches": (case_hundred_launches, {"prepare": fault_page, "recorder": COUNTER}),
}


CASES["comspec_too_long"] = (case_comspec, {"prepare": long_interpreter,
                                            "env": {"COMSPEC": lambda s: s.long_interpreter}})


def main():
    list_cases(CASES)
    kesta, name = sys.argv[1], sys.argv[2]
    run, options = CASES[name]
    if options.get("run_as") and os.geteuid() != 0:
        options = dict(options, run_as=None)   # an ordinary user is refused the file already
    options = dict({"recorder": INTERPRETER}, **options)
    run_case(kesta, name, "fault-" + name, run, options)


if __name__ == "__main__":
    main()
