#!/usr/bin/env python3
"""The tmux session every end-to-end script drives, and what they share: the
home folder built with the authoring tools, the screen read back from tmux as
cells with their colours, the wrapper that notes the terminal's modes and the
exit status, and the checks.

A Session is the menu on a fresh home (Session(kesta, case, ...)) or any one
program alone in the pane (Session.program(case, program, args, ...)); the
sessions on a bare pseudo-terminal and in xterm (slow_link_e2e, xterm_e2e)
are subclasses that start the same command elsewhere.

Each script runs one case: SCRIPT ARGS... CASE; SCRIPT --list prints its cases,
one a line, each followed by what it needs besides tmux (tests/e2e/CMakeLists.txt
makes a ctest test of every line).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 20.0  # a poll's limit: passing cases never wait it out, a loaded machine may need it


# ----- the home folder ------------------------------------------------------

# Screen.VX and the page files are made as users make them: the test writes
# their readable sources and runs kesta-vx and kesta-page, found beside the
# kesta under test in its build folder (BUILD/kesta, BUILD/tools/kesta-vx).

CONTROL_GLYPHS = ("\u0020\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a"
                  "\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190"
                  "\u221f\u2194\u25b2\u25bc")


def glyph(byte):
    """The glyph the PC shows for byte (a blank for 0)."""
    if byte < 0x20:
        return CONTROL_GLYPHS[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


def source_text(data):
    """Bytes spelled as in the tools' sources: glyphs, byte 0 as U+2400."""
    return "".join("\u2400" if b == 0 else glyph(b) for b in data)


def run_tool(kesta, tool, command, source):
    """Runs `tool command SOURCE -o FILE` on the source text; returns FILE's bytes."""
    program = os.path.join(os.path.dirname(os.path.abspath(kesta)), "tools", tool)
    with tempfile.TemporaryDirectory(prefix="kesta-e2e-source-") as folder:
        source_path, output = os.path.join(folder, "source"), os.path.join(folder, "output")
        with open(source_path, "w", encoding="utf-8") as f:
            f.write(source)
        result = subprocess.run([program, command, source_path, "-o", output],
                                capture_output=True, timeout=TIMEOUT)
        if result.returncode != 0:
            raise AssertionError("%s %s failed: %s\n%s" % (tool, command, result.stderr.decode(errors="replace"), source))
        with open(output, "rb") as f:
            return f.read()


def screen_bytes(kesta, chars, attrs):
    """Screen.VX of 2000 characters and attributes, as kesta-vx encodes it."""
    rows = range(25)
    lines = ["characters"] + ["|%s|" % source_text(chars[r * 80:r * 80 + 80]) for r in rows]
    lines += ["foreground"] + ["|%s|" % "".join("%X" % (a & 15) for a in attrs[r * 80:r * 80 + 80]) for r in rows]
    lines += ["background"] + ["|%s|" % "".join("%X" % (a >> 4) for a in attrs[r * 80:r * 80 + 80]) for r in rows]
    return run_tool(kesta, "kesta-vx", "encode", "\n".join(lines) + "\n")


def page_bytes(kesta, entries):
    """A page file as kesta-page writes it: entries (title, directory, command)
    listed as [a], [b], ...; each field is cut or filled with blanks to its 30
    bytes, the entries not listed are zero bytes."""
    entries = [tuple(field[:30] for field in e) for e in entries]
    source = "".join("[%s]\ntitle = %s\ndirectory = %s\ncommand = %s\n"
                     % ((chr(ord("a") + k),) + tuple(source_text(field) for field in e))
                     for k, e in enumerate(entries))
    data = run_tool(kesta, "kesta-page", "write", source)
    # The test means these bytes: a glyph spelled wrongly here would be another byte there.
    for k, e in enumerate(entries):
        for f, field in enumerate(e):
            at = k * 90 + f * 30
            if data[at:at + 30] != field.ljust(30):
                raise AssertionError("kesta-page wrote %r for %r" % (data[at:at + 30], field))
    return data


def screen_file(kesta):
    chars, attrs = [0x20] * 2000, [0x07] * 2000
    for c in range(80):
        chars[c], attrs[c] = 0xCD, 0x1F          # double line, white on blue
    chars[0], chars[79] = 0xC9, 0xBB
    for i, b in enumerate(b"\x1b[2J\x07\x01"):   # bytes that a terminal would obey
        chars[80 + i], attrs[80 + i] = b, 0x4E   # yellow on red
    # Longer than the 548 bytes the menu reads, as a file may be.
    return screen_bytes(kesta, chars, attrs).ljust(600, b"\0")


RECORDER = """#!/bin/sh
{ echo "cwd=$(pwd -P)"; echo "argc=$#"; for a in "$@"; do echo "arg=[$a]"; done
  echo "stty=$(stty -a | tr '\\n' ' ')"
  # With READ_LINE set, a shell run records the first line typed to it.
  if [ -n "$READ_LINE" ] && [ $# -eq 0 ]; then echo "typed=[$(timeout --foreground 5 head -n 1)]"; fi
  echo "end"; } >> "$KESTA_TEST_LOG"
case "$2" in
SLOW*) echo started > "$W/slow"; sleep 20 ;;
LEAVE*) printf '\033[?1049l' ;;
LOOP*) bash "$W/loop" ;;
esac
"""

WRAPPER = """#!/bin/sh
trap '' INT QUIT
ulimit -c 0
# With WAIT_FILE set the menu starts once that file exists (a recorder is attached).
if [ -n "$WAIT_FILE" ]; then while [ ! -e "$WAIT_FILE" ]; do sleep 0.02; done; fi
echo BEFORE-KESTA
stty -g > "$W/stty-before"
"$KESTA" "$@" 2> "$W/stderr"
echo $? > "$W/rc.tmp"
stty -g > "$W/stty-after"
mv "$W/rc.tmp" "$W/rc"
exec sleep 600
"""

# Runs PROGRAM with the wrapper's arguments, the same way; {stderr} is where its
# standard error goes.
PROGRAM_WRAPPER = """#!/bin/sh
trap '' INT QUIT
ulimit -c 0
echo BEFORE-PROGRAM
stty -g > "$W/stty-before"
"$PROGRAM" "$@" {stderr}
echo $? > "$W/rc.tmp"
stty -g > "$W/stty-after"
mv "$W/rc.tmp" "$W/rc"
exec sleep 600
"""
PROGRAM_STDERR = {"file": '2> "$W/stderr"', "closed": "2>&-", "terminal": ""}


def make_home(kesta, base, name="Home", play=b"d:\\home\\GAMES\\play"):
    """base is drive D:. The home is D:\\Home with pages 1 and 2."""
    home = os.path.join(base, name)
    os.makedirs(os.path.join(home, "Games", "Play"))
    with open(os.path.join(home, "Screen.VX"), "wb") as f:
        f.write(screen_file(kesta))
    page1 = [(b"Alpha game", play, b"PLAY"),
             (b"Beta \x1b[2J\x07", b"d:\\nowhere", b"X"),
             (b"Slow one", b"D:\\Home", b"SLOW"),
             (b"Leaves the screen", b"D:\\Home", b"LEAVE")]
    page2 = [(b"Page two first", b"D:\\Home", b"TWO")]
    for name, entries in (("1", page1), ("2", page2)):
        with open(os.path.join(home, name), "wb") as f:
            f.write(page_bytes(kesta, entries))
    return home


# ----- the terminal ---------------------------------------------------------

SGR = re.compile(r"\x1b\[([0-9;]*)m")
# tmux marks cells of the line-drawing set with SO ... SI and keeps their letters.
LINE_DRAWING = dict(zip("lqkxmjtuvwn", "\u250c\u2500\u2510\u2502\u2514\u2518\u251c\u2524\u2534\u252c\u253c"))


class Cell:
    __slots__ = ("ch", "fg", "bg", "bold", "reverse", "underline")

    def __init__(self, ch, fg, bg, bold, reverse, underline):
        self.ch, self.fg, self.bg, self.bold = ch, fg, bg, bold
        self.reverse, self.underline = reverse, underline


def parse_capture(text):
    """Rows of Cells from `capture-pane -e`; colours are ANSI indexes 0..15
    (None: the terminal's default)."""
    fg = bg = None
    bold = reverse = underline = line_drawing = False
    rows = []
    for line in text.split("\n"):
        row, at = [], 0
        while at < len(line):
            m = SGR.match(line, at)
            if m:
                codes = [int(p) if p else 0 for p in m.group(1).split(";")]
                i = 0
                while i < len(codes):
                    c = codes[i]
                    if c == 0:
                        fg = bg = None
                        bold = reverse = underline = False
                    elif c == 1:
                        bold = True
                    elif c == 22:
                        bold = False
                    elif c in (4, 24):
                        underline = c == 4
                    elif c in (7, 27):
                        reverse = c == 7
                    elif 30 <= c <= 37:
                        fg = c - 30
                    elif 90 <= c <= 97:
                        fg = c - 90 + 8
                    elif c == 39:
                        fg = None
                    elif 40 <= c <= 47:
                        bg = c - 40
                    elif 100 <= c <= 107:
                        bg = c - 100 + 8
                    elif c == 49:
                        bg = None
                    elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        if c == 38:
                            fg = codes[i + 2]
                        else:
                            bg = codes[i + 2]
                        i += 2
                    i += 1
                at = m.end()
                continue
            if line[at] in "\x0e\x0f":
                line_drawing = line[at] == "\x0e"
                at += 1
                continue
            ch = LINE_DRAWING.get(line[at], line[at]) if line_drawing else line[at]
            row.append(Cell(ch, fg, bg, bold, reverse, underline))
            at += 1
        rows.append(row)
    return rows


class Session:
    """kesta on a fresh home in its own tmux server and temporary folder
    (Session.program: another program alone in the pane).

    recorder is the interpreter script COMSPEC names; env changes the menu's
    environment (None removes a variable; "$RECORDER" stands for the script's
    path; a function of the session gives the value); prepare(session) runs after the home is made and before the menu
    starts; run_as (uid, gid) starts the menu as another user; with shell the
    pane runs an interactive bash with job control instead, and the case starts
    the menu as one of its jobs (start_from_shell); wrapper_text is the script
    that runs the menu and notes its status."""

    # What the wrapper writes before it starts the program.
    marker = "BEFORE-KESTA"

    def __init__(self, kesta, case, **options):
        self.work = self.socket = None
        self.guarded(self.set_up, kesta, case, **options)

    @classmethod
    def program(cls, case, program, args=(), folder=None, rows=25, stderr="file"):
        """program with args alone in an 80-column pane of rows lines, started in
        folder (the session's work folder when None) by PROGRAM_WRAPPER; its
        standard error: "file" (kept in W/stderr), "closed", or "terminal"."""
        session = cls.__new__(cls)
        session.work = session.socket = None
        session.guarded(session.set_up_program, case, program, args, folder, rows, stderr)
        return session

    def guarded(self, set_up, *args, **options):
        # A session that fails to come up (a tool that refuses a source, a
        # prepare that fails) still takes its folder and tmux server with it.
        try:
            set_up(*args, **options)
        except BaseException:
            self.close()
            raise

    def set_up_program(self, case, program, args, folder, rows, stderr):
        self.marker = "BEFORE-PROGRAM"
        self.work = tempfile.mkdtemp(prefix="kesta-e2e-")
        wrapper = os.path.join(self.work, "wrapper")
        with open(wrapper, "w") as f:
            f.write(PROGRAM_WRAPPER.replace("{stderr}", PROGRAM_STDERR[stderr]))
        os.chmod(wrapper, 0o755)
        self.socket = self.socket_name(case)
        variables = self.common_variables(self.work, False)
        variables["PROGRAM"] = program
        command = ["env", "-i"] + ["%s=%s" % kv for kv in variables.items()] + [wrapper] + list(args)
        self.tmux("new-session", "-d", "-x", "80", "-y", str(rows), "-c", folder or self.work,
                  " ".join(shell_quote(c) for c in command))

    def socket_name(self, case):
        # One server per session, never reused: a case may run several sessions
        # one after another, and a server that is still going away after
        # kill-server would take a new session of the same name down with it.
        return "kesta-e2e-%d-%s-%s" % (os.getpid(), case, os.path.basename(self.work))

    @staticmethod
    def common_variables(work, run_as, term="tmux-256color", locale="C.UTF-8"):
        """The environment of a pane: nothing of this process's but the time
        zone and a sanitized suite's options."""
        variables = {"PATH": "/usr/bin:/bin", "HOME": work, "LC_ALL": locale, "TERM": term, "W": work}
        if "TZ" in os.environ:  # the date on screen is compared with this process's
            variables["TZ"] = os.environ["TZ"]
        # A sanitized suite's options reach the program, so that its reports land
        # in the run's logs; a program run as another user could not write those logs.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                options = os.environ[name].split(":")
                if run_as:
                    options = [o for o in options if not o.startswith("log_path=")]
                variables[name] = ":".join(options)
        return variables

    def set_up(self, kesta, case, args=(), remove_screen=False, term="tmux-256color",
               locale="C.UTF-8", home=(), recorder=RECORDER, env=None, prepare=None,
               size=(80, 25), run_as=None, shell=False, wrapper_text=WRAPPER):
        self.kesta = kesta
        # A menu run as another user must be able to reach everything it uses:
        # the work folder goes in /tmp (TMPDIR may be private), and kesta is
        # copied there, since the build folder may lie where only its owner
        # may enter (a clone under /root, or in a mode 0700 folder).
        self.work = tempfile.mkdtemp(prefix="kesta-e2e-", dir="/tmp" if run_as else None)
        if run_as:
            kesta = os.path.join(self.work, "kesta")
            shutil.copy2(self.kesta, kesta)
        self.base = os.path.join(self.work, "d")
        self.home = make_home(self.kesta, self.base, *home)
        if remove_screen:
            os.unlink(os.path.join(self.home, "Screen.VX"))
        self.log = os.path.join(self.work, "log")
        self.recorder = os.path.join(self.work, "recorder")
        wrapper = os.path.join(self.work, "wrapper")
        for path, text in ((self.recorder, recorder), (wrapper, wrapper_text)):
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.socket = self.socket_name(case)
        variables = self.common_variables(self.work, run_as, term, locale)
        variables.update({"COMSPEC": self.recorder, "KESTA_DRIVES": "D=" + self.base,
                          "KESTA_TEST_LOG": self.log, "KESTA": kesta})
        if prepare:
            prepare(self)
        for name, value in (env or {}).items():
            if callable(value):
                value = value(self)
            if value is None:
                variables.pop(name, None)
            else:
                variables[name] = value.replace("$RECORDER", self.recorder)
        if shell:
            variables["PS1"] = "$ "
            program = ["bash", "--norc", "--noprofile", "-i"]
        else:
            program = [wrapper] + list(args)
        command = ["env", "-i"] + ["%s=%s" % kv for kv in variables.items()] + program
        if run_as:
            for folder, _, files in os.walk(self.work):
                os.chown(folder, *run_as)
                for name in files:
                    os.chown(os.path.join(folder, name), *run_as)
            command = ["setpriv", "--reuid=%d" % run_as[0], "--regid=%d" % run_as[1],
                       "--clear-groups"] + command
        self.start(command, size)

    def start(self, command, size):
        """Runs command (the wrapper and the menu) in the terminal, in the home."""
        self.tmux("new-session", "-d", "-x", str(size[0]), "-y", str(size[1]), "-c", self.home,
                  " ".join(shell_quote(c) for c in command))

    def snapshot(self):
        """The screen as text, for failure messages."""
        return self.tmux("capture-pane", "-p")

    def lines(self):
        """The pane's lines as text."""
        return self.tmux("capture-pane", "-p").split("\n")

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                                capture_output=True, text=True, timeout=10,
                                env=dict({k: v for k, v in os.environ.items() if k != "TMUX"},
                                         LC_ALL="C.UTF-8"))
        return result.stdout

    def close(self):
        if self.socket:
            subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True, timeout=10)
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)

    def screen(self):
        return parse_capture(self.tmux("capture-pane", "-p", "-e"))

    def text(self, row, column, length):
        """The characters at 1-based row and column."""
        cells = self.screen()
        line = cells[row - 1] if row - 1 < len(cells) else []
        return "".join(c.ch for c in line[column - 1:column - 1 + length]).ljust(length)

    def cell(self, row, column):
        cells = self.screen()
        return cells[row - 1][column - 1]

    def flag(self, name):
        return self.tmux("display-message", "-p", "#{%s}" % name).strip()

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def raw(self, data):
        self.tmux("send-keys", "-H", *["%02x" % b for b in data])

    def click(self, row, column, button=0):
        self.raw(b"\x1b[<%d;%d;%dM" % (button, column, row))
        self.raw(b"\x1b[<%d;%d;%dm" % (button, column, row))

    def wait_for(self, what, check):
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                if check():
                    return
            except (IndexError, OSError):
                pass
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for " + what + "\n" + self.snapshot())
            time.sleep(0.05)

    def wait_text(self, row, column, text):
        self.wait_for("%r at %d,%d" % (text, row, column),
                      lambda: self.text(row, column, len(text)) == text)

    def wait_line(self, text):
        """Waits for text anywhere on a line of the pane."""
        self.wait_for(repr(text), lambda: any(text in line for line in self.lines()))

    def records(self):
        """Runs of the recording interpreter that have ended their record, each a
        list of its lines (a run still writing is not one yet)."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            chunks = f.read().split("end\n")[:-1]
        return [c.splitlines() for c in chunks if c.strip()]

    def ended(self):
        """Whether the wrapped program has ended (its status is noted)."""
        return os.path.exists(os.path.join(self.work, "rc"))

    def exit_status(self):
        self.wait_for("the program to end", self.ended)
        return int(self.file("rc"))

    def file(self, name):
        with open(os.path.join(self.work, name)) as f:
            return f.read()

    def program_pid(self):
        """The pid of the program the wrapper runs."""
        pane = self.flag("pane_pid")
        with open("/proc/%s/task/%s/children" % (pane, pane)) as f:
            return int(f.read().split()[0])

    menu_pid = program_pid

    def start_from_shell(self):
        """Starts the menu as a job of the pane's interactive bash."""
        self.wait_for("the shell's prompt", lambda: self.text(1, 1, 2) == "$ ")
        self.keys('"$KESTA" 2>"$W/stderr"', "Enter")

    def state(self, pid):
        """The process's state letter (R, S, T, Z...), None when it is gone."""
        try:
            with open("/proc/%d/stat" % pid) as f:
                return f.read().rsplit(") ", 1)[1][0]
        except OSError:
            return None


def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise AssertionError("%s: expected %r, got %r" % (what, expected, actual))


def check_terminal_given_back(s):
    """After the wrapped program: the terminal's modes as before it, the user's
    own screen back."""
    check_equal(s.file("stty-after"), s.file("stty-before"), "terminal modes after the program")
    for name, value, what in (("alternate_on", "0", "alternate screen"), ("mouse_standard_flag", "0", "mouse reporting"),
                              ("mouse_sgr_flag", "0", "SGR mouse reporting"),
                              ("keypad_cursor_flag", "0", "application cursor keys"),
                              ("cursor_flag", "1", "cursor visible")):
        check_equal(s.flag(name), value, what + " afterwards")
    check(any(s.marker in line for line in s.lines()), "the user's own screen is back")


# ----- running a case -------------------------------------------------------

def run_case(kesta, name, case, run, options, kind=Session):
    """Runs one case in a session of its own and always closes it."""
    session = kind(os.path.abspath(kesta), case, **options)
    try:
        run(session)
    finally:
        session.close()
    print("ok", name)


def list_cases(cases, needs=None):
    """With --list on the command line: prints every case, each followed by
    what it needs besides tmux (needs: case -> words), and ends."""
    if "--list" not in sys.argv[1:]:
        return
    for name in cases:
        print(" ".join([name] + list((needs or {}).get(name, ()))))
    sys.exit(0)
