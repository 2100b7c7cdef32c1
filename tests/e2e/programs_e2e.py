#!/usr/bin/env python3
"""The programs beside the menu, run the way the menu runs them: the demo's
show helper and TALVERN in a private tmux server, kesta-cmd with closed
standard descriptors.

Usage: programs_e2e.py BUILD_DIR SOURCE_DIR CASE
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from tmux_session import Session, check, check_equal, check_terminal_given_back, list_cases

def descriptor_target(pid, number):
    """Where descriptor number of process pid leads; "" when it is closed."""
    try:
        return os.readlink("/proc/%d/fd/%d" % (pid, number))
    except FileNotFoundError:
        return ""


# ----- the demo's show helper ----------------------------------------------

PROMPT = "Press Enter to return to the menu"


def show(case, build, source, command, rows=25):
    # more reads its keys from standard error, which the menu's children share
    # with the terminal.
    return Session.program(case, os.path.join(source, "demo", "home", "show"), ["sh", "-c", command], rows=rows,
                stderr="terminal")


def case_show_short(case, build, source):
    # Output that fits: shown at once with the prompt, and Enter returns.
    p = show(case, build, source, "printf 'first\\nlast\\n'")
    try:
        p.wait_for("the output and a prompt", lambda: "last" in p.lines() and any(
            PROMPT in line or "More" in line or "(END)" in line for line in p.lines()))
        lines = p.lines()
        check("first" in lines, "the whole output shows")
        check(not any("More" in line or "(END)" in line for line in lines), "no pager for short output")
        check(any(PROMPT in line for line in lines), "the prompt follows the output")
        check(not p.ended(), "waits for Enter")
        p.keys("Enter")
        check_equal(p.exit_status(), 0, "status after Enter")
    finally:
        p.close()


def long_output(case, build, source):
    p = show(case, build, source, "seq 1 40; exit 3", rows=25)
    p.wait_line("--More--")
    lines = p.lines()
    check_equal(lines[0], "1", "the first page starts at the top")
    check("40" not in lines and not any(PROMPT in line for line in lines),
          "only the first page shows: %r" % lines)
    return p


def case_show_long_to_the_end(case, build, source):
    # Output longer than the screen pages; at its end the prompt follows the
    # last page, and Enter returns with the command's status.
    p = long_output(case, build, source)
    try:
        p.keys("Space")
        p.wait_line(PROMPT)
        lines = p.lines()
        check("40" in lines and not any("(END)" in line for line in lines), "the last page, no end prompt")
        p.keys("Enter")
        check_equal(p.exit_status(), 3, "the command's status")
    finally:
        p.close()


def case_show_long_quit(case, build, source):
    p = long_output(case, build, source)
    try:
        p.keys("q")
        p.wait_line(PROMPT)
        p.keys("Enter")
        check_equal(p.exit_status(), 3, "status after q")
    finally:
        p.close()


# ----- TALVERN ---------------------------------------------------------------

def companion_saver(case, build, stderr="file"):
    p = Session.program(case, os.path.join(build, "companion", "talvern"), ["/scrsave"], stderr=stderr)
    p.wait_line("Menu Kesta")
    p.wait_for("the saver's screen", lambda: p.flag("alternate_on") == "1")
    check_equal(p.flag("mouse_standard_flag"), "1", "mouse reporting while the saver shows")
    return p


def companion_signal(number):
    # Killed while its screen shows, the companion gives the terminal back and
    # still ends by the signal.
    def run(case, build, source):
        p = companion_saver(case, build)
        try:
            os.kill(p.program_pid(), number)
            check_equal(p.exit_status(), 128 + number, "status after signal %d" % number)
            check_terminal_given_back(p)
        finally:
            p.close()
    return run


def case_companion_closed_stderr(case, build, source):
    p = companion_saver(case, build, stderr="closed")
    try:
        check_equal(descriptor_target(p.program_pid(), 2), "/dev/null", "TALVERN's descriptor 2")
        p.keys("a")
        check_equal(p.exit_status(), 0, "status after a key")
        check_terminal_given_back(p)
    finally:
        p.close()


def case_companion_resize(case, build, source):
    # The terminal shrinks below 80 x 25 and grows back while the messages
    # show: they come back without a key, and a key still ends the companion.
    home = tempfile.mkdtemp(prefix="kesta-programs-home-")
    p = None
    try:
        with open(os.path.join(home, "MESSAGES.TXT"), "w") as f:
            f.write("".join("message %d\r\n" % n for n in range(1, 6)))
        p = Session.program(case, os.path.join(build, "companion", "talvern"), ["/message"], folder=home)
        p.wait_line("message 5")
        first = p.lines()
        p.tmux("resize-window", "-x", "60", "-y", "20")
        # While too small it says so, in place of the messages.
        p.wait_for("the size note", lambda: any("needs a terminal of 80 x 25" in line for line in p.lines()))
        check(not any("message" in line for line in p.lines()), "the messages give way to the note")
        p.tmux("resize-window", "-x", "80", "-y", "25")
        p.wait_for("the terminal to grow back", lambda: p.flag("window_width") == "80")
        p.wait_for("the messages to come back", lambda: p.lines()[:25] == first[:25])
        check(not p.ended(), "the companion still waits for a key")
        p.keys("a")
        check_equal(p.exit_status(), 0, "status after a key")
        check_terminal_given_back(p)
    finally:
        if p is not None:
            p.close()
        shutil.rmtree(home, ignore_errors=True)


# ----- kesta-cmd ----------------------------------------------------------

def case_kesta_cmd_closed_descriptors(case, build, source):
    # Started with standard input and error closed, kesta-cmd gives the program
    # it runs /dev/null on both, not nothing.
    work = tempfile.mkdtemp(prefix="kesta-programs-")
    try:
        record = os.path.join(work, "record")

        def close_input_and_error():
            os.close(0)
            os.close(2)

        line = "echo in=$(readlink /proc/$$/fd/0) err=$(readlink /proc/$$/fd/2) > " + record
        result = subprocess.run([os.path.join(build, "kesta-cmd"), "/C", line], cwd=work,
                                preexec_fn=close_input_and_error, timeout=10)
        check_equal(result.returncode, 0, "kesta-cmd's status")
        with open(record) as f:
            check_equal(f.read(), "in=/dev/null err=/dev/null\n", "the child's descriptors 0 and 2")
    finally:
        shutil.rmtree(work, ignore_errors=True)


CASES = {
    "show_short": case_show_short,
    "show_long_to_the_end": case_show_long_to_the_end,
    "show_long_quit": case_show_long_quit,
    "companion_sigterm": companion_signal(signal.SIGTERM),
    "companion_crash": companion_signal(signal.SIGSEGV),
    "companion_closed_stderr": case_companion_closed_stderr,
    "companion_resize": case_companion_resize,
    "kesta_cmd_closed_descriptors": case_kesta_cmd_closed_descriptors,
}


def main():
    list_cases(CASES)
    build, source, name = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    CASES[name](name, build, source)
    print("ok", name)


if __name__ == "__main__":
    main()
