#!/usr/bin/env python3
"""TALVERN's page editor saving in a home that others share: two editors on
one page or on two, root saving another user's page, links planted where the
save writes, a file size limit. Each case runs talvern in tmux panes of its own.

Usage: talvern_save_e2e.py BUILD_DIR SOURCE_DIR CASE
"""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

from tmux_session import Session, check, check_equal, check_terminal_given_back, list_cases, page_bytes

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests

EDIT_PROMPT = "Edit which entry?"
CHANGED = "was saved by someone else since it was read here"


def field(text):
    return text.encode() + b" " * (30 - len(text))


def sample_page(build):
    """A page as kesta-page writes it: entry b titled "Old title", entry q
    "Last", the entries between blank."""
    entries = [(b"", b"", b"")] * 17
    entries[1] = (b"Old title", b"", b"")
    entries[16] = (b"Last", b"", b"")
    return page_bytes(os.path.join(build, "kesta"), entries)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def editor(case, build, home, name="", program=None):
    """talvern editing page 3 (F2) in home, at its entry prompt."""
    p = Session.program(case + name, program or os.path.join(build, "companion", "talvern"), ["3", "60/writedata"],
             folder=home)
    p.wait_line(EDIT_PROMPT)
    return p


def retitle(p, letter, text):
    """Entry letter's title becomes text; Enter through the fields saves."""
    p.keys(letter)
    p.wait_line("Tab: next")
    p.keys("C-u")
    p.keys("-l", text)
    p.keys("Enter", "Enter", "Enter")


def as_nobody(*command):
    subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + list(command),
                   check=True, timeout=60)


def temporary_files(home):
    return sorted(n for n in os.listdir(home) if n.upper().startswith("TALV") and n.endswith(".$$$")
                  and not os.path.islink(os.path.join(home, n)))


def case_two_editors(case, build, source):
    # B loads page 3 and is stopped; A saves page 3; B goes on and saves: B
    # says the page changed and writes nothing, then reloads A's page and
    # saves its own edit on top of it.
    home = tempfile.mkdtemp(prefix="kesta-save-home-")
    a = b = None
    try:
        page = os.path.join(home, "3")
        write(page, sample_page(build))
        a = editor(case, build, home, "-a")
        b = editor(case, build, home, "-b")
        os.kill(b.program_pid(), signal.SIGSTOP)
        retitle(a, "b", "Edited by A")
        check_equal(a.exit_status(), 0, "A's status")
        saved_by_a = read(page)
        check_equal(saved_by_a[90:120], field("Edited by A"), "A's entry b")

        os.kill(b.program_pid(), signal.SIGCONT)
        retitle(b, "c", "Edited by B")
        b.wait_line(CHANGED)
        check(any("R: reload theirs" in line for line in b.lines()), "B asks: %r" % b.lines())
        check(not b.ended(), "B waits for the answer")
        check_equal(read(page), saved_by_a, "the page after B's refused save")
        check_equal(temporary_files(home), [], "temporary files")

        b.keys("r")
        b.wait_line(EDIT_PROMPT)
        check(any("Edited by A" in line for line in b.lines()), "B shows A's page: %r" % b.lines())
        retitle(b, "c", "Edited by B")
        check_equal(b.exit_status(), 0, "B's status")
        both = read(page)
        check_equal(both[90:120], field("Edited by A"), "A's edit stays")
        check_equal(both[180:210], field("Edited by B"), "B's edit")
        check_equal(len(both), 1530, "page size")
        check_equal(sorted(os.listdir(home)), ["3"], "the home's files")
        check_terminal_given_back(b)
    finally:
        for p in (a, b):
            if p is not None:
                p.close()
        shutil.rmtree(home, ignore_errors=True)


def slow_rename_script(build, path, seconds):
    """A talvern whose renames strace holds back for seconds each. In a
    sanitized build the leak check stays off there: it needs to trace the
    process itself, which strace already does."""
    with open(path, "w") as f:
        f.write("#!/bin/sh\nASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                "exec strace -qq -o /dev/null -e trace=rename,renameat,renameat2 "
                "-e inject=rename,renameat,renameat2:delay_enter=%d %s \"$@\"\n"
                % (seconds * 1000000, os.path.join(build, "companion", "talvern")))
    os.chmod(path, 0o755)


def wait_in_rename(p, home):
    """Until p's temporary file is written whole: p is then in its rename."""
    p.wait_for("the temporary file", lambda: any(
        n.startswith("TALV") and os.path.getsize(os.path.join(home, n)) == 1530 for n in os.listdir(home)))
    check(not p.ended(), "the editor waits in its rename")


def case_lock_held(case, build, source):
    # A holds page 3's lock, held back in its rename for 10 s; B saves page 3
    # meanwhile: B waits a little, then says another editor is saving it and
    # writes nothing; A's save lands whole.
    home = tempfile.mkdtemp(prefix="kesta-save-home-")
    slow = home + "-slow-rename"
    a = b = None
    try:
        page = os.path.join(home, "3")
        write(page, sample_page(build))
        slow_rename_script(build, slow, 10)
        a = editor(case, build, home, "-a", program=slow)
        b = editor(case, build, home, "-b")
        retitle(a, "b", "Edited by A")
        wait_in_rename(a, home)
        retitle(b, "c", "Edited by B")
        b.wait_line("Page 3 was not saved: another editor is saving it")
        check_equal(read(page), sample_page(build), "the page while A still saves")
        b.keys("Space")
        check_equal(b.exit_status(), 1, "B's status")
        check_equal(b.file("stderr"), "talvern: 3: another editor is saving it\n", "B's message")
        check_equal(a.exit_status(), 0, "A's status")
        check_equal(read(page)[90:120], field("Edited by A"), "A's entry b")
        check_equal(read(page)[180:210], sample_page(build)[180:210], "entry c")
        check_equal(sorted(os.listdir(home)), ["3"], "the home's files")
    finally:
        for p in (a, b):
            if p is not None:
                p.close()
        shutil.rmtree(home, ignore_errors=True)
        if os.path.exists(slow):
            os.unlink(slow)


def case_two_pages_at_once(case, build, source):
    # A saves page 3 and is held at its rename (strace delays the call 8 s) while
    # B saves page 5 in the same home: each page gets its own editor's bytes
    # and both editors succeed.
    home = tempfile.mkdtemp(prefix="kesta-save-home-")
    slow = home + "-slow-rename"
    a = b = None
    try:
        for number in ("3", "5"):
            write(os.path.join(home, number), sample_page(build))
        slow_rename_script(build, slow, 8)
        a = editor(case, build, home, "-a", program=slow)
        b = Session.program(case + "-b", os.path.join(build, "companion", "talvern"), ["5", "60/writedata"], folder=home)
        b.wait_line(EDIT_PROMPT)
        retitle(a, "b", "Page 3 by A")
        wait_in_rename(a, home)
        retitle(b, "b", "Page 5 by B")
        check_equal(b.exit_status(), 0, "B's status")
        check(not a.ended(), "B saved while A was still in its rename")
        check_equal(a.exit_status(), 0, "A's status")
        check_equal(read(os.path.join(home, "3"))[90:120], field("Page 3 by A"), "page 3")
        check_equal(read(os.path.join(home, "5"))[90:120], field("Page 5 by B"), "page 5")
        check_equal(sorted(os.listdir(home)), ["3", "5"], "the home's files")
    finally:
        for p in (a, b):
            if p is not None:
                p.close()
        shutil.rmtree(home, ignore_errors=True)
        if os.path.exists(slow):
            os.unlink(slow)


def case_root_keeps_owner(case, build, source):
    # Root saves a page of user nobody, mode 0640: the new page is nobody's
    # still, group and mode as they were.
    if os.geteuid() != 0:
        print("skipped: needs root")
        sys.exit(SKIP)
    home = tempfile.mkdtemp(prefix="kesta-save-home-")
    p = None
    try:
        page = os.path.join(home, "3")
        write(page, sample_page(build))
        os.chown(page, 65534, 65534)
        os.chmod(page, 0o640)
        before = os.stat(page)
        p = editor(case, build, home)
        retitle(p, "b", "Root was here")
        check_equal(p.exit_status(), 0, "status")
        after = os.lstat(page)
        check(after.st_ino != before.st_ino, "the page is a new file")
        check_equal((after.st_uid, after.st_gid), (65534, 65534), "owner and group")
        check_equal(stat.S_IMODE(after.st_mode), 0o640, "mode")
        check_equal(read(page)[90:120], field("Root was here"), "the saved entry")
        check_equal(sorted(os.listdir(home)), ["3"], "the home's files")
    finally:
        if p is not None:
            p.close()
        shutil.rmtree(home, ignore_errors=True)


PLANT = """
import os, sys
home, victim, missing, skip = sys.argv[1:5]
os.symlink(victim, os.path.join(home, "TALVERN.$$$"))
for n in range(65536):
    name = "TALV%04X.$$$" % n
    if skip and name[7] == skip:
        continue
    os.symlink(victim if n % 2 else missing, os.path.join(home, name))
"""


def case_planted_links(case, build, source):
    # User nobody plants links in a home that anyone may write (not sticky):
    # TALVERN.$$$ and every TALVxxxx.$$$ but those ending in 7, half to root's
    # file, half to a name that does not exist. Root's save writes through
    # none; with every name taken it refuses and changes nothing.
    if os.geteuid() != 0:
        print("skipped: needs root")
        sys.exit(SKIP)
    home = tempfile.mkdtemp(prefix="kesta-save-home-")
    private = tempfile.mkdtemp(prefix="kesta-save-private-")
    p = None
    try:
        os.chmod(home, 0o777)
        os.chmod(private, 0o755)
        victim = os.path.join(private, "notes.txt")
        missing = os.path.join(private, "made-by-the-save")
        write(victim, b"root's notes\n")
        page = os.path.join(home, "3")
        write(page, sample_page(build))
        as_nobody(sys.executable, "-c", PLANT, home, victim, missing, "7")
        planted = {n: os.readlink(os.path.join(home, n)) for n in os.listdir(home) if n != "3"}

        def nothing_written_through(what):
            check(read(victim) == b"root's notes\n", "root's file was written " + what)
            check(not os.path.lexists(missing), "a dangling link's target was created " + what)
            for name, target in planted.items():
                path = os.path.join(home, name)
                check(os.path.islink(path) and os.readlink(path) == target, name + " changed " + what)
            check(not os.path.islink(page), "the page became a link " + what)

        p = editor(case, build, home, "-free")
        retitle(p, "b", "Saved beside links")
        check_equal(p.exit_status(), 0, "status with some names free")
        p.close()
        p = None
        nothing_written_through("after the save")
        check_equal(read(page)[90:120], field("Saved beside links"), "the saved entry")
        check_equal(sorted(set(os.listdir(home)) - set(planted)), ["3"], "new files in the home")

        # Now every name is taken.
        saved = read(page)
        as_nobody(sys.executable, "-c",
                  "import os, sys\nfor n in range(7, 65536, 16):\n"
                  "    os.symlink(sys.argv[2], os.path.join(sys.argv[1], 'TALV%04X.$$$' % n))",
                  home, victim)
        planted = {n: os.readlink(os.path.join(home, n)) for n in os.listdir(home) if n != "3"}
        p = editor(case, build, home, "-taken")
        retitle(p, "b", "Never saved")
        p.wait_line("was not saved: no free name for the new file")
        p.keys("Space")
        check_equal(p.exit_status(), 1, "status with every name taken")
        nothing_written_through("after the refused save")
        check_equal(read(page), saved, "the page after the refused save")
        check_equal(sorted(set(os.listdir(home)) - set(planted)), ["3"], "new files in the home")
    finally:
        if p is not None:
            p.close()
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(private, ignore_errors=True)


def case_size_limit(case, build, source):
    # Under a file size limit below a page, the save fails as on a full disk:
    # the old page stays, no temporary file is left, one message, and the
    # terminal is given back.
    home = tempfile.mkdtemp(prefix="kesta-save-home-")
    limited = home + "-limited"
    p = None
    try:
        page = os.path.join(home, "3")
        write(page, sample_page(build))
        with open(limited, "w") as f:
            f.write("#!/bin/sh\nulimit -f 1\nexec %s \"$@\"\n" % os.path.join(build, "companion", "talvern"))
        os.chmod(limited, 0o755)
        p = editor(case, build, home, program=limited)
        retitle(p, "b", "Too big")
        p.wait_for("the refusal or the end", lambda: p.ended() or any(
            "was not saved" in line for line in p.lines()))
        check(not p.ended(), "talvern ended without a word (status %s)" % (p.file("rc").strip()
                                                                              if p.ended() else ""))
        check(any("was not saved: disk full or file size limit" in line for line in p.lines()),
              "the refusal: %r" % p.lines())
        p.keys("Space")
        check_equal(p.exit_status(), 1, "status")
        check_equal(p.file("stderr"), "talvern: 3: disk full or file size limit\n", "the one message")
        check_equal(read(page), sample_page(build), "the old page")
        check_equal(sorted(os.listdir(home)), ["3"], "the home's files")
        check_terminal_given_back(p)
    finally:
        if p is not None:
            p.close()
        shutil.rmtree(home, ignore_errors=True)
        if os.path.exists(limited):
            os.unlink(limited)


CASES = {
    "two_editors": case_two_editors,
    "two_pages_at_once": case_two_pages_at_once,
    "lock_held": case_lock_held,
    "root_keeps_owner": case_root_keeps_owner,
    "planted_links": case_planted_links,
    "size_limit": case_size_limit,
}


def main():
    list_cases(CASES)
    build, source, name = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    CASES[name](name, build, source)
    print("ok", name)


if __name__ == "__main__":
    main()
