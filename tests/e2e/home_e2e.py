#!/usr/bin/env python3
"""A home made by kesta-home, run by the real menu in tmux: the background's
letters and buttons, page 1's titles in their cells, an entry, TALVERN through
the home's TALVERN.exe, and x.

Usage: home_e2e.py KESTA CASE (kesta-home and kesta-cmd are found beside KESTA
in its build folder)
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

from tmux_session import Session, check, check_equal, list_cases

TITLES = ["Files here (q leaves)", "Calendar", "Disk space", "Processes (q leaves)",
          "Shell (exit returns)"]


SKIP = 77  # ctest's SKIP_RETURN_CODE

# Folders a case makes outside its session's own, removed when it ends.
EXTRA_FOLDERS = []


def run_kesta_home(session, home, program=None):
    build = os.path.dirname(session.kesta)
    result = subprocess.run([program or os.path.join(build, "tools", "kesta-home"), "new", home],
                            capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, "kesta-home new failed: " + result.stderr)
    session.home = home


def new_home(session):
    """Replaces the session's home by one that kesta-home makes in a folder
    that does not exist yet."""
    run_kesta_home(session, os.path.join(session.work, "new home"))


def shared_home(session):
    """A home that root makes with kesta-home in /tmp for others to use: it
    stays root's (the session gives its own folder to the menu's user)."""
    folder = tempfile.mkdtemp(prefix="kesta-e2e-shared-", dir="/tmp")
    EXTRA_FOLDERS.append(folder)
    os.chmod(folder, 0o755)
    # The programs as an install puts them, in a folder every user may enter
    # (the build may be where only its owner may): kesta-home links the home's
    # TALVERN.exe to the talvern beside it.
    session.installed = os.path.join(folder, "bin")
    os.mkdir(session.installed)
    build = os.path.dirname(session.kesta)
    for program in ("tools/kesta-home", "companion/talvern", "kesta-cmd"):
        shutil.copy2(os.path.join(build, program), session.installed)
    run_kesta_home(session, os.path.join(folder, "family"), os.path.join(session.installed, "kesta-home"))


def kesta_cmd(session):
    folder = getattr(session, "installed", None) or os.path.dirname(session.kesta)
    return os.path.join(folder, "kesta-cmd")


def wait_menu(s):
    s.wait_text(25, 70, "PAGE 1")
    s.wait_text(4, 9, TITLES[0])


def show_messages_and_exit(s):
    """Entry c (the home's show helper keeps df's table until Enter), "!" (the
    home's TALVERN.exe, a link to talvern, shows MESSAGES.TXT), then x."""
    s.keys("c")
    s.wait_for("df's table", lambda: "Filesystem" in s.snapshot()
               and "Press Enter to return to the menu" in s.snapshot())
    s.keys("Enter")
    wait_menu(s)
    s.keys("!")
    s.wait_for("TALVERN's messages", lambda: "Welcome to your Menu Kesta home." in s.snapshot())
    s.keys("Escape")
    wait_menu(s)
    s.keys("x")
    check_equal(s.exit_status(), 0, "the menu's exit status")


def case_new_home(s):
    wait_menu(s)
    for k in range(17):
        left = k < 10
        row = 2 * (k + 1 if left else k - 9) + 2
        letter = chr(ord("a") + k)
        check_equal(s.text(row, 6 if left else 45, 3), letter + "  ", "the letter of entry " + letter)
    for k, title in enumerate(TITLES):
        check_equal(s.text(2 * k + 4, 9, 30), title.ljust(30), "title " + chr(ord("a") + k))
    for row, column, label in ((19, 43, "s  DOS shell"), (19, 64, "x  Exit"),
                               (21, 43, "!  Messages"), (21, 64, "\u25c4  PAGE  \u25ba")):
        check_equal(s.text(row, column, len(label)), label, "the button at %d,%d" % (row, column))
    check(s.text(25, 1, 69).rstrip().endswith("\\new home"), "the status line names the home:\n" + s.snapshot())
    # a: ls -l | less in the home lists its files; q leaves less.
    s.keys("a")
    s.wait_for("the listing of the home", lambda: "TALVERN.exe ->" in s.snapshot()
               and "Screen.VX" in s.snapshot())
    s.keys("q")
    wait_menu(s)
    show_messages_and_exit(s)


def case_shared_home(s):
    # The menu of user nobody in root's home: page 1's show helper (root's, in
    # a folder only root may write) runs, and TALVERN.exe, root's link to
    # root's talvern, shows the messages.
    for name in ("Screen.VX", "1", "MESSAGES.TXT", "show"):
        check_equal(os.stat(os.path.join(s.home, name)).st_uid, 0, name + "'s owner")
    wait_menu(s)
    show_messages_and_exit(s)


def nobody():
    user = pwd.getpwnam("nobody")
    return (user.pw_uid, user.pw_gid)


CASES = {
    "new_home": (case_new_home, {"prepare": new_home, "env": {"COMSPEC": kesta_cmd}}),
    "shared_home": (case_shared_home, {"prepare": shared_home, "env": {"COMSPEC": kesta_cmd},
                                       "run_as": "nobody", "needs_root": True}),
}


def main():
    list_cases(CASES)
    kesta, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    run, options = CASES[name]
    options = dict(options)
    if options.pop("needs_root", False) and os.geteuid() != 0:
        print("skipped: needs root")
        sys.exit(SKIP)
    if options.get("run_as") == "nobody":
        options["run_as"] = nobody()
    try:
        session = Session(kesta, "home-" + name, **options)
        try:
            run(session)
        finally:
            session.close()
    finally:
        for folder in EXTRA_FOLDERS:
            shutil.rmtree(folder, ignore_errors=True)
    print("ok", name)


if __name__ == "__main__":
    main()
