#!/usr/bin/env python3
"""The terminal given back, whatever ends the menu or the companion, and the
programs the menu starts given the terminal in its normal modes.

Each case runs kesta (or talvern) in a private tmux server through
tmux_session's Session (Session.program for talvern; xterm_e2e's XtermSession
for the case in xterm). After the menu ends, the pane's shell reads a typed
line and then a recording child (record_child.py) reads every byte of a key
and a paste: what a user's shell would get.

Usage: signals_e2e.py BUILD_DIR CASE
"""
import os
import re
import shutil
import signal
import sys
import tempfile

from menu_e2e import record_output, recorded, shown
import programs_e2e
from record_child import recorded_runs
from tmux_session import (RECORDER, WRAPPER, Session, check, check_equal, check_terminal_given_back, list_cases,
                          page_bytes)
import xterm_e2e

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD_CHILD = os.path.join(HERE, "record_child.py")

# Modes a program may leave set: cursor keys and keypad in application mode,
# bracketed paste, focus reports, any-motion mouse in SGR form, alternate scroll.
CHILD_MODES = r"\033[?1h\033=\033[?2004h\033[?1004h\033[?1003h\033[?1006h\033[?1007h"
RECORD = '"$PYTHON" "$RECORD_CHILD" --log "$W/%s" --until q --total 30'

# RECORDER, and: SETMODES sets those modes and ends; HOLDMODES sets them and
# waits; REC records every byte it reads until "q". Each run also notes the
# signals it starts with ignored and the length of BIG.
assert RECORDER.count('case "$2" in\n') == 1 and RECORDER.count('  echo "end"; }') == 1
MODES_RECORDER = RECORDER.replace('case "$2" in\n', 'case "$2" in\n'
                                  "SETMODES*) printf '%s' ;;\n"
                                  "HOLDMODES*) printf '%s'; echo held > \"$W/held\"; sleep 20 ;;\n"
                                  'REC*) exec %s ;;\n' % (CHILD_MODES, CHILD_MODES, RECORD % "child")).replace(
    '  echo "end"; }',
    '  echo "ignored=$(sed -n "s/^SigIgn:[[:space:]]*//p" /proc/$$/status)"\n'
    '  echo "big=${#BIG}"\n'
    '  echo "end"; }')

# WRAPPER, and after the menu: a line read by the shell, then a recording child.
assert WRAPPER.count("exec sleep 600\n") == 1
SHELL_AFTER = WRAPPER.replace("exec sleep 600\n", 'IFS= read -r line\necho "line=[$line]" > "$W/line"\n'
                              + RECORD % "after" + "\nexec sleep 600\n")


def modes_page(s):
    entries = [(b"Sets modes", b"D:\\Home", b"SETMODES"), (b"Record", b"D:\\Home", b"REC"),
               (b"Sets and holds", b"D:\\Home", b"HOLDMODES")]
    with open(os.path.join(s.home, "1"), "wb") as f:
        f.write(page_bytes(s.kesta, entries))


def session(build, case, **options):
    env = {"PYTHON": sys.executable, "RECORD_CHILD": RECORD_CHILD}
    env.update(options.pop("env", {}))
    options.setdefault("recorder", MODES_RECORDER)
    options.setdefault("wrapper_text", SHELL_AFTER)
    options.setdefault("prepare", modes_page)
    return Session(os.path.join(build, "kesta"), case, env=env, **options)


def paste(s, text):
    """A paste as tmux makes it: with the bracketed paste markers when the
    program in the pane asked for them."""
    s.tmux("set-buffer", "-b", "test", text)
    s.tmux("paste-buffer", "-p", "-d", "-b", "test")


def check_normal_modes(s, log, what):
    """The one recording child of log (already started, or about to) reads Up
    and a paste as a program in the terminal's normal modes does: ESC [ A,
    and the text alone."""
    path = os.path.join(s.work, log)
    s.wait_for("a recording child " + what, lambda: len(recorded_runs(path)) == 1 and recorded_runs(path)[0]["ready"])
    for name in ("keypad_cursor_flag", "keypad_flag", "mouse_any_flag", "mouse_sgr_flag", "mouse_standard_flag"):
        check_equal(s.flag(name), "0", "%s %s" % (name, what))
    s.keys("Up")
    paste(s, "pasted text")
    s.keys("q")
    s.wait_for("the recording child %s to end" % what, lambda: recorded_runs(path)[-1]["end"] is not None)
    check_equal(recorded_runs(path)[-1]["bytes"], b"\x1b[Apasted textq", "what a program reads " + what)


def check_shell_reads_line(s):
    """After the menu, the shell reads a typed line in the terminal's cooked
    mode: echoed as it is typed, Enter ending it."""
    s.keys("typed here", "Enter")
    # The file shows before the shell's echo has written it: its line ends it.
    s.wait_for("the shell to read the line", lambda: s.file("line").endswith("\n"))
    check_equal(s.file("line"), "line=[typed here]\n", "the line the shell read")
    check(shown(s, "typed here"), "the line was echoed")


def check_given_back(s, status, what):
    check_equal(s.exit_status(), status, "exit status " + what)
    check_terminal_given_back(s)
    check_shell_reads_line(s)


# ----- every signal that ends the menu ---------------------------------------

def signal_number(name):
    if name.startswith("RTMIN") or name.startswith("RTMAX"):
        base = signal.SIGRTMIN if name.startswith("RTMIN") else signal.SIGRTMAX
        return base + int(name[5:] or "0")
    return getattr(signal, "SIG" + name)


# TERM, HUP and SEGV are menu_e2e's cases; INT, QUIT, ILL, ABRT, BUS and FPE
# have the same handler.
KESTA_SIGNALS = ("TRAP", "USR1", "USR2", "PIPE", "ALRM", "STKFLT", "XCPU", "VTALRM", "PROF", "IO", "PWR", "SYS",
                 "RTMIN", "RTMIN+1", "RTMAX-1", "RTMAX")
TALVERN_SIGNALS = ("USR1", "PIPE", "ALRM", "RTMIN")


def kesta_signal(name):
    def run(build, case):
        number = signal_number(name)
        s = session(build, case)
        try:
            s.wait_text(25, 70, "PAGE 1")
            os.kill(s.menu_pid(), number)
            check_given_back(s, 128 + number, "after SIG%s" % name)
        finally:
            s.close()
    return run


def talvern_signal(name):
    def run(build, case):
        number = signal_number(name)
        p = programs_e2e.companion_saver(case, build)
        try:
            os.kill(p.program_pid(), number)
            check_equal(p.exit_status(), 128 + number, "talvern's status after SIG%s" % name)
            check_terminal_given_back(p)
        finally:
            p.close()
    return run


def program_in(folder, program):
    """The process running program in folder."""
    for name in os.listdir("/proc"):
        try:
            if (name.isdigit() and os.readlink("/proc/%s/exe" % name) == os.path.realpath(program)
                    and os.readlink("/proc/%s/cwd" % name) == os.path.realpath(folder)):
                return int(name)
        except OSError:
            pass
    raise AssertionError("no %s runs in %s" % (program, folder))


def case_xterm_signal(build, case):
    # In xterm, asked with DECRQM: every mode as before the menu after SIGUSR1.
    kesta = os.path.join(build, "kesta")
    s = xterm_e2e.XtermSession(kesta, "xterm-" + case)
    try:
        s.wait_menu()
        os.kill(program_in(s.home, kesta), signal.SIGUSR1)
        check_equal(s.exit_status(), 128 + signal.SIGUSR1, "exit status after SIGUSR1")
        check_equal(s.file("stty-after"), s.file("stty-before"), "terminal modes (stty) after the menu")
        xterm_e2e.check_modes_given_back(s)
        s.wait_for("the user's own screen with BEFORE-KESTA",
                   lambda: any("BEFORE-KESTA" in "".join(c.ch for c in row) for row in s.screen()))
    finally:
        s.close()


def case_signal_during_child(build, case):
    # A program that set its modes runs when the menu is told to end: the
    # program ends with it and none of its modes stays with the shell.
    s = session(build, case)
    try:
        s.wait_text(8, 9, "Sets and holds")
        s.keys("c")
        s.wait_for("the program to set its modes", lambda: os.path.exists(os.path.join(s.work, "held")))
        s.wait_for("the program's modes", lambda: s.flag("keypad_cursor_flag") == "1")
        os.kill(s.menu_pid(), signal.SIGUSR1)
        check_given_back(s, 128 + signal.SIGUSR1, "after SIGUSR1 during a program")
        check_normal_modes(s, "after", "at the shell")
    finally:
        s.close()


def case_xfsz_ignored(build, case):
    # SIGXFSZ is ignored, so that a write over the file size limit fails
    # instead; the menu goes on.
    s = session(build, case)
    try:
        s.wait_text(25, 70, "PAGE 1")
        os.kill(s.menu_pid(), signal.SIGXFSZ)
        s.keys("Right")
        s.wait_text(25, 70, "PAGE 2")
        s.keys("x")
        check_given_back(s, 0, "of x after SIGXFSZ")
    finally:
        s.close()


# The menu started with signals ignored; SIGCHLD is left out, since the
# recording shell sets its own.
IGNORING_WRAPPER = SHELL_AFTER.replace("trap '' INT QUIT", "trap '' INT QUIT PIPE USR1 XFSZ ALRM URG")


def case_children_signal_defaults(build, case):
    # The menu was started with signals ignored; the programs it starts get
    # every signal at its default action.
    s = session(build, case, wrapper_text=IGNORING_WRAPPER)
    try:
        s.wait_text(4, 9, "Sets modes")
        s.keys("a")
        s.wait_for("the program to run", lambda: len(s.records()) == 1)
        ignored = [line for line in s.records()[0] if line.startswith("ignored=")]
        check_equal(ignored, ["ignored=0000000000000000"], "signals the program starts with ignored")
    finally:
        s.close()


# ----- a program's modes -------------------------------------------------------

def case_child_modes(build, case):
    # A program sets the modes and ends: the next one and the shell after "x"
    # get the terminal in its normal modes.
    s = session(build, case)
    try:
        s.wait_text(4, 9, "Sets modes")
        s.keys("a")
        s.wait_for("the program to set the modes", lambda: len(s.records()) == 1)
        s.wait_text(4, 9, "Sets modes")
        s.keys("b")
        check_normal_modes(s, "child", "after a program that set the modes")
        s.wait_text(4, 9, "Sets modes")
        s.keys("a")
        s.wait_for("the program to set the modes again", lambda: len(s.records()) == 3)
        s.wait_text(4, 9, "Sets modes")
        s.keys("x")
        check_given_back(s, 0, "of x")
        check_normal_modes(s, "after", "at the shell")
    finally:
        s.close()


# ----- pastes ------------------------------------------------------------------

PASTE_ON, PASTE_OFF = b"\x1b[?2004h", b"\x1b[?2004l"


def case_paste_mode(build, case):
    # Bracketed paste is on whenever the menu has the terminal (at the start,
    # after a suspend, after a program), off while a program has it, while the
    # menu is suspended and after the menu.
    s = session(build, case, env={"WAIT_FILE": lambda t: os.path.join(t.work, "go")})
    try:
        record_output(s)
        s.wait_text(4, 9, "Sets modes")
        s.wait_for("bracketed paste on", lambda: PASTE_ON in recorded(s))
        # The menu is its session's own program here: the kernel discards the
        # stop, and the menu gives the terminal back and takes it again at once.
        os.kill(s.menu_pid(), signal.SIGTSTP)
        s.wait_for("bracketed paste on again", lambda: recorded(s).count(PASTE_ON) == 2)
        s.keys("b")
        check_normal_modes(s, "child", "started by the menu")
        s.wait_text(4, 9, "Sets modes")
        s.keys("x")
        check_given_back(s, 0, "of x")
        s.wait_for("the end's modes", lambda: recorded(s).count(PASTE_OFF) >= 3)
        order = re.findall(rb"\x1b\[\?2004[hl]", recorded(s))
        check_equal(order, [PASTE_ON, PASTE_OFF] * 3, "bracketed paste set and reset in turn")
    finally:
        s.close()


def case_paste_is_not_typed(build, case):
    # A paste into the menu is no keys: "xabc" does not end it, "a hello"
    # starts nothing; the menu then takes keys as before.
    s = session(build, case)
    try:
        s.wait_text(4, 9, "Sets modes")
        paste(s, "xabc")
        paste(s, "a hello")
        s.keys("Right")
        s.wait_text(25, 70, "PAGE 2")
        check(not os.path.exists(os.path.join(s.work, "rc")), "the menu still runs after the pastes")
        check_equal(s.records(), [], "programs started by the pastes")
        s.keys("x")
        check_given_back(s, 0, "of x")
    finally:
        s.close()


# ----- messages ------------------------------------------------------------------

# The menu's standard error is the pane, as a user's is.
assert WRAPPER.count('"$KESTA" "$@" 2> "$W/stderr"') == 1
TERM_WRAPPER = WRAPPER.replace('"$KESTA" "$@" 2> "$W/stderr"',
                               'TERM=$(printf "$MESSAGE_TERM") "$KESTA" "$@"')
TO_PANE_WRAPPER = WRAPPER.replace('"$KESTA" "$@" 2> "$W/stderr"', '"$KESTA" "$@"')
OSC = "\x1b]2;T\x07"


def check_message_on_pane(s, text):
    check_equal(s.exit_status(), 1, "exit status")
    s.wait_for("the message", lambda: shown(s, text))
    title = s.flag("pane_title")
    check(title != "T", "the message set the pane's title")
    check_terminal_given_back(s)


def case_term_with_osc(build, case):
    s = session(build, case, wrapper_text=TERM_WRAPPER, env={"MESSAGE_TERM": r"x\033]2;T\007"})
    try:
        check_message_on_pane(s, 'kesta: terminal type "x\\x1B]2;T\\x07" is not known to terminfo')
    finally:
        s.close()


def case_home_with_osc(build, case):
    # A home that needs H: when KESTA_DRIVES takes every letter: the message
    # names the home.
    name = "Home " + OSC + " whose name is longer than the sixty-three bytes DOS allows"

    def drives(t):
        return ";".join(["D=" + t.base] + ["%s=/nowhere" % chr(c) for c in range(ord("E"), ord("Z") + 1)]
                        + ["A=/nowhere", "B=/nowhere"])
    s = session(build, case, wrapper_text=TO_PANE_WRAPPER, home=(name,), env={"KESTA_DRIVES": drives})
    try:
        check_message_on_pane(s, "kesta: no drive letter is free for the current folder")
        check(shown(s, "Home \\x1B]2;T\\x07 whose"), "the home's name escaped:\n" + s.snapshot())
    finally:
        s.close()


BIG_WRAPPER = SHELL_AFTER.replace('"$KESTA" "$@"', 'BIG=$(head -c 70000 /dev/zero | tr "\\\\0" x) "$KESTA" "$@"')


def case_long_environment(build, case):
    # More than 64 KB of environment: the note says what happens, and the
    # programs get every variable.
    s = session(build, case, wrapper_text=BIG_WRAPPER)
    try:
        s.wait_text(4, 9, "Sets modes")
        check_equal(s.file("stderr"), "kesta: the environment is longer than the 64 KB the menu reads; COMSPEC is "
                    "read first, and the programs it starts get the whole environment\n", "the note")
        s.keys("a")
        s.wait_for("the program to run", lambda: len(s.records()) == 1)
        check("big=70000" in s.records()[0], "the program's environment: %r" % s.records()[0])
    finally:
        s.close()


CASES = {"signal_" + name: kesta_signal(name) for name in KESTA_SIGNALS}
CASES.update({"talvern_signal_" + name: talvern_signal(name) for name in TALVERN_SIGNALS})
CASES.update({
    "signal_during_child": case_signal_during_child,
    "xterm_signal": case_xterm_signal,
    "xfsz_ignored": case_xfsz_ignored,
    "children_signal_defaults": case_children_signal_defaults,
    "child_modes": case_child_modes,
    "paste_mode": case_paste_mode,
    "paste_is_not_typed": case_paste_is_not_typed,
    "term_with_osc": case_term_with_osc,
    "home_with_osc": case_home_with_osc,
    "long_environment": case_long_environment,
})


def main():
    list_cases(CASES, {"xterm_signal": ["xterm"]})
    build, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    CASES[name](build, name)
    print("ok", name)


if __name__ == "__main__":
    main()
