#!/usr/bin/env python3
"""The menu as a job of an interactive bash (job control on) in tmux: stopped in
several ways, continued in the background (`bg`, or a continue signal while the
shell has the terminal), and brought back with `fg`.

A menu continued in the background must leave the terminal alone: the shell
keeps reading and running what is typed, the menu is listed as a stopped job,
and `fg` brings the menu (or the program it started) back.

The scenarios take any session with the methods of tmux_session's Session plus
type_line(text) and the key name CTRL_Z; xterm_e2e runs them in a real xterm
as well.

Usage: job_control_e2e.py KESTA CASE
"""
import os
import signal
import sys

from menu_e2e import loop_page
from tmux_session import RECORDER, Session, check, check_equal, list_cases, page_bytes, run_case

# The recorder, and then: "LESS" pages a text file with less.
assert RECORDER.count('case "$2" in\n') == 1
LESS_RECORDER = RECORDER.replace('case "$2" in\n', 'case "$2" in\nLESS*) exec less "$W/text" ;;\n')
# ... or "BASH" starts an interactive bash of its own, with job control (its
# prompt on the terminal: the menu's error output is a file).
BASH_RECORDER = RECORDER.replace('case "$2" in\n', 'case "$2" in\n'
                                 'BASH*) PS1="inner$ " exec bash --norc --noprofile -i 2>/dev/tty ;;\n')


class ShellPane(Session):
    """The tmux session with an interactive bash in the pane."""

    CTRL_Z = "C-z"

    def __init__(self, kesta, case, **options):
        super().__init__(kesta, case, shell=True, **options)

    def type_line(self, text):
        self.tmux("send-keys", "-l", text)
        self.keys("Enter")


# ----- the processes ----------------------------------------------------------

def find_menu(s):
    """The pid of this session's menu: the kesta whose environment names its folder."""
    mark = ("W=" + s.work).encode()
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                program = f.read().split(b"\0")[0]
            if program != s.kesta.encode():
                continue
            with open("/proc/%s/environ" % name, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if mark in environment:
            return int(name)
    return None


def stat_fields(pid):
    """/proc/PID/stat from the state on: state, ppid, pgrp, session, tty, tpgid..."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(") ", 1)[1].split()


def parent(pid):
    return int(stat_fields(pid)[1])


def in_foreground(s, command):
    """A process of this session named command runs in the terminal's foreground group."""
    mark = ("W=" + s.work).encode()
    for name in os.listdir("/proc"):
        try:
            with open("/proc/%s/comm" % name) as f:
                if f.read().strip() != command:
                    continue
            with open("/proc/%s/environ" % name, "rb") as f:
                if mark not in f.read().split(b"\0"):
                    continue
            fields = stat_fields(int(name))
        except (OSError, ValueError):
            continue
        if fields[2] == fields[5]:
            return True
    return False


def switches(pid):
    """How often the process has been switched out: a stopped process that is
    continued and stops again has run, and the count has grown."""
    total = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if "ctxt_switches:" in line:
                total += int(line.split()[1])
    return total


# ----- the shell's screen -----------------------------------------------------

def screen_text(s):
    return "\n".join("".join(c.ch for c in row).rstrip() for row in s.screen())


def on_screen(s, text):
    return text in screen_text(s)


def start_menu(s):
    """Types the menu's command at the shell; notes the menu's and the shell's pids."""
    s.wait_for("the shell's prompt", lambda: s.text(1, 1, 2) == "$ ")
    s.type_line('"$KESTA" 2>"$W/stderr"')
    s.wait_text(25, 70, "PAGE 1")
    s.menu = find_menu(s)
    check(s.menu is not None, "no menu process found")
    s.shell = parent(s.menu)


def check_shell_reads(s, marker):
    """The shell still reads its terminal and runs what is typed."""
    s.type_line("echo $((6*7))-%s" % marker)
    s.wait_for("the shell to run a typed command", lambda: shell_runs(s) and on_screen(s, "42-" + marker))


def check_shell_alive(s, marker):
    """The shell still reads its terminal and runs what is typed; its job table
    lists the menu as stopped."""
    check_shell_reads(s, marker)
    s.type_line('jobs > "$W/jobs-%s"' % marker)
    path = os.path.join(s.work, "jobs-" + marker)
    s.wait_for("the shell to list its jobs", lambda: os.path.exists(path) and s.state(s.menu) is not None
               and s.file("jobs-" + marker).strip() != "")
    check("Stopped" in s.file("jobs-" + marker), "jobs lists the menu as stopped: %r" % s.file("jobs-" + marker))
    check(s.state(s.shell) in ("S", "R"), "the shell runs: state %s" % s.state(s.shell))
    check_equal(s.state(s.menu), "T", "the menu's state while in the background")


def menu_runs(s):
    """Fails at once, with its complaint, when the menu has ended."""
    if s.state(s.menu) in (None, "Z"):
        raise AssertionError("the menu ended; its error output: %r" % s.file("stderr"))
    return True


def shell_runs(s):
    """Fails at once when the shell has ended, as bash does when its terminal
    is taken from it (its read fails)."""
    if s.state(s.shell) in (None, "Z"):
        raise AssertionError("the shell ended: its terminal was taken")
    return True


def loop_reads(s, line):
    """The menu's child (menu_e2e's loop) has the terminal: it reads and answers."""
    s.type_line(line)
    s.wait_for("the loop to read %r" % line, lambda: on_screen(s, "got [%s]" % line))


def end_menu(s):
    """x ends the menu; its status, as the shell saw it, is 0 and it wrote no complaint."""
    s.wait_text(25, 70, "PAGE 1")
    s.keys("x")
    s.wait_for("the menu to end", lambda: s.state(s.menu) in (None, "Z"))
    s.type_line('echo $? > "$W/rc"')
    check_equal(s.exit_status(), 0, "the menu's status after x")
    check_equal(s.file("stderr"), "", "the menu's error output")


# ----- the cases --------------------------------------------------------------

def stop(s, how):
    if how == "ctrl-z":
        s.keys(s.CTRL_Z)
    else:
        os.kill(s.menu, getattr(signal, "SIG" + how))


def start_loop(s):
    s.keys("a")
    s.wait_for("the loop to start", lambda: os.path.exists(os.path.join(s.work, "loop.pid"))
               and s.file("loop.pid").endswith("\n"))
    return int(s.file("loop.pid"))


def stop_in_background(s, stop_how, resume_how):
    """Stops the menu, continues it in the background, and waits until it has
    run and stopped again."""
    stop(s, stop_how)
    s.wait_for("the shell to report the stopped menu", lambda: on_screen(s, "Stopped")
               and s.state(s.menu) == "T")
    ran = switches(s.menu)
    if resume_how == "bg":
        s.type_line("bg")
    else:
        os.kill(s.menu, signal.SIGCONT)
    s.wait_for("the continued menu to stop again in the background",
               lambda: shell_runs(s) and s.state(s.menu) == "T" and switches(s.menu) != ran)


def job_case(child, stop_how, resume_how):
    """The menu (idle, or with the loop running) is stopped by stop_how, then
    continued in the background by resume_how ("bg" typed, or "CONT" sent while
    the shell has the terminal). It must stay stopped and leave the shell
    alone; fg must then give the menu, or its child, the terminal again."""
    def run(s):
        # The loop holds off reading while only the menu is stopped: a child
        # already blocked in a read would take the lines typed at the shell.
        hold = os.path.join(s.work, "hold")
        if child and stop_how == "STOP":
            open(hold, "w").close()
        start_menu(s)
        if child:
            start_loop(s)
        stop_in_background(s, stop_how, resume_how)
        check_shell_alive(s, "alive")
        s.type_line("fg")
        if child:
            if os.path.exists(hold):
                s.wait_for("fg to continue the menu", lambda: s.state(s.menu) != "T")
                os.unlink(hold)
            loop_reads(s, "after fg")
            s.type_line("bye")
        s.wait_for("the menu's screen in full",
                   lambda: menu_runs(s) and s.text(1, 80, 1) == "\u2557" and s.text(25, 70, 6) == "PAGE 1"
                   and not on_screen(s, "Stopped") and not on_screen(s, "alive"))
        s.keys("Right")
        s.wait_text(25, 70, "PAGE 2")
        s.keys("Left")
        end_menu(s)
    return run


def kill_case(child):
    """kill %1 at the shell ends the menu that waits stopped in the background,
    and the program it started, and leaves the shell its terminal."""
    def run(s):
        start_menu(s)
        loop = start_loop(s) if child else None
        stop_in_background(s, "ctrl-z" if child else "TSTP", "bg")
        s.type_line("kill %1")
        s.wait_for("the menu to end", lambda: shell_runs(s) and s.state(s.menu) in (None, "Z"))
        if child:
            s.wait_for("the loop to end", lambda: s.state(loop) in (None, "Z"))
        check_shell_reads(s, "after-kill")
    return run


def less_page(s):
    with open(os.path.join(s.work, "text"), "w") as f:
        f.write("".join("line %d of the text\n" % n for n in range(1, 100)))
    with open(os.path.join(s.home, "1"), "wb") as f:
        f.write(page_bytes(s.kesta, [(b"Pager", b"D:\\Home", b"LESS")]))


def case_less_bg(s):
    # less gives the terminal back and stops itself on Ctrl-Z; after bg the
    # menu waits stopped, and fg brings less back on its page, keys and all.
    start_menu(s)
    s.keys("a")
    s.wait_for("less to show the text", lambda: on_screen(s, "line 1 of the text"))
    s.keys("Space")
    s.wait_for("less to page", lambda: on_screen(s, "line 30 of the text") and not on_screen(s, "line 1 of"))
    stop_in_background(s, "ctrl-z", "bg")
    check_shell_alive(s, "alive")
    s.type_line("fg")
    s.wait_for("less to show its page again", lambda: on_screen(s, "line 30 of the text")
               and not on_screen(s, "alive"))
    s.keys("g")
    s.wait_for("less to take keys", lambda: on_screen(s, "line 1 of the text"))
    s.keys("q")
    s.wait_text(4, 9, "Pager")
    end_menu(s)


def bash_page(s):
    with open(os.path.join(s.home, "1"), "wb") as f:
        f.write(page_bytes(s.kesta, [(b"Inner shell", b"D:\\Home", b"BASH")]))


def case_inner_job_cont(s):
    # The menu runs a shell of its own, whose job (cat) has the terminal. A
    # continue that reaches the menu meanwhile changes nothing: the terminal
    # stays with that job, neither the menu's child nor the outer shell takes it.
    start_menu(s)
    s.keys("a")
    s.wait_for("the inner shell's prompt", lambda: on_screen(s, "inner$"))
    s.type_line("cat")
    s.wait_for("cat to run with the terminal", lambda: in_foreground(s, "cat"))
    ran = switches(s.menu)
    os.kill(s.menu, signal.SIGCONT)
    s.wait_for("the menu to take the continue", lambda: switches(s.menu) != ran)
    s.type_line("through-cat")
    s.wait_for("cat to copy a line", lambda: screen_text(s).count("through-cat") == 2)
    check(s.state(s.menu) != "T" and "Stopped" not in screen_text(s), "nothing stopped:\n" + screen_text(s))
    s.keys("C-d")
    s.type_line("exit")
    s.wait_text(4, 9, "Inner shell")
    end_menu(s)


CASES = {
    # The menu alone.
    "idle_tstp_bg": (job_case(False, "TSTP", "bg"), {}),
    "idle_stop_cont": (job_case(False, "STOP", "CONT"), {}),
    # The menu with its child running.
    "child_ctrl_z_bg": (job_case(True, "ctrl-z", "bg"), {"prepare": loop_page}),
    "child_tstp_cont": (job_case(True, "TSTP", "CONT"), {"prepare": loop_page}),
    "child_stop_bg": (job_case(True, "STOP", "bg"), {"prepare": loop_page}),
    "child_less_bg": (case_less_bg, {"recorder": LESS_RECORDER, "prepare": less_page,
                                     "env": {"LESSHISTFILE": "-", "LESS": None}}),
    "inner_job_cont": (case_inner_job_cont, {"recorder": BASH_RECORDER, "prepare": bash_page}),
    # Ended while it waits in the background.
    "idle_kill_bg": (kill_case(False), {}),
    "child_kill_bg": (kill_case(True), {"prepare": loop_page}),
}

# Cases that need more than tmux.
NEEDS = {"child_less_bg": ["less"]}


def main():
    list_cases(CASES, NEEDS)
    name = sys.argv[2]
    run, options = CASES[name]
    run_case(sys.argv[1], name, "job-" + name, run, options, kind=ShellPane)


if __name__ == "__main__":
    main()
