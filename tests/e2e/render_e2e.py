#!/usr/bin/env python3
"""Screens drawn through the menu's renderer in real terminals, read back cell
by cell, and the bytes of each full repaint held to a bound.

render_screens (built beside the tests) draws a screen as the menu's full
repaint does, then the cells of a second screen that differ, in the terminal it
runs in: tmux (capture-pane -e) or xterm under Xvfb (its print-immediate()
dump with SGR attributes). Every cell must show its glyph and colours, a blank
its ground; a blank's foreground is not compared, since no one can see it.

The bound: the bytes that any painter writing the cells in row order over the
terminal's own strings must send at least (the clear; each cell that the clear
leaves wrong; the shortest motion, or one byte a cell, over a gap; the colour
and attribute strings each change needs; rep where the terminal has it). The
repaint may take at most 1.07 times that.

Usage: render_e2e.py RENDER_SCREENS CASE     (CASE: tmux, tmux_8, xterm)
       render_e2e.py --bound TERM WIDTH HEIGHT SCREEN   (prints the bound)
"""
import curses
import glob
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import time

from tmux_session import glyph, list_cases, parse_capture

TIMEOUT = 20.0
RATIO = 1.07
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


# ----- the screens ----------------------------------------------------------

def blank_screen(attr=0x07):
    return [0x20] * 2000, [attr] * 2000


def put(chars, attrs, row, column, text, attr):
    for i, b in enumerate(text):
        chars[row * 80 + column + i], attrs[row * 80 + column + i] = b, attr


def menu_screen(titles=("Clock", "Calendar", "Calculator"), clock=b"3:34:39 PM"):
    """A menu as the demo draws it: a double frame, a divided middle, titles,
    blanks of the frame's colour, a status line."""
    chars, attrs = blank_screen(0x03)
    put(chars, attrs, 0, 0, b"\xc9" + b"\xcd" * 78 + b"\xbb", 0x03)
    put(chars, attrs, 2, 0, b"\xc7" + b"\xc4" * 38 + b"\xc2" + b"\xc4" * 39 + b"\xb6", 0x03)
    for row in list(range(1, 2)) + list(range(3, 23)):
        put(chars, attrs, row, 0, b"\xba", 0x03)
        put(chars, attrs, row, 79, b"\xba", 0x03)
        if row > 2:
            put(chars, attrs, row, 39, b"\xb3", 0x03)
    put(chars, attrs, 1, 30, b"M E N U   K E S T A", 0x0F)
    for n, title in enumerate(titles):
        put(chars, attrs, 3 + 2 * n, 5, bytes([ord("a") + n]) + b"  " + title.encode(), 0x0E)
        put(chars, attrs, 3 + 2 * n, 44, bytes([ord("k") + n]) + b"  Other " + title.encode(), 0x0E)
    put(chars, attrs, 21, 42, clock, 0x07)
    put(chars, attrs, 23, 0, b"\xc8" + b"\xcd" * 38 + b"\xcf" + b"\xcd" * 39 + b"\xbc", 0x03)
    put(chars, attrs, 24, 0, b"D:\\", 0x0B)
    put(chars, attrs, 24, 69, b"PAGE 1", 0x0D)
    return chars, attrs


def random_screen(seed):
    rng = random.Random(seed)
    chars = [rng.randrange(256) for _ in range(2000)]
    attrs = [rng.randrange(256) for _ in range(2000)]
    return chars, attrs


def light_screen():
    """Grey ground, dark text, a blue box and a red band of blanks."""
    chars, attrs = blank_screen(0x70)
    for row in range(25):
        put(chars, attrs, row, 2, b"Light scheme line %d" % row, 0x71 if row % 2 else 0x74)
    for row in range(6, 14):
        put(chars, attrs, row, 30, b" " * 30, 0x1F)
        put(chars, attrs, row, 30, b"\xb3", 0x1F)
        put(chars, attrs, row, 59, b"\xb3", 0x1F)
    put(chars, attrs, 10, 34, b"Boxed text", 0x1E)
    put(chars, attrs, 20, 0, b" " * 80, 0x47)
    return chars, attrs


def mono_screen(seed):
    """The attributes of a monochrome scheme, in runs, with blinking ones."""
    rng = random.Random(seed)
    chars, attrs = blank_screen()
    at = 0
    while at < 2000:
        length = rng.randrange(1, 40)
        attr = rng.choice([0x07, 0x0F, 0x70, 0x00, 0x01, 0x09, 0x87, 0x7F])
        ch = rng.choice([0x20, 0xC4, ord("x"), None])
        for i in range(at, min(at + length, 2000)):
            chars[i] = ch if ch is not None else rng.randrange(0x21, 0x7F)
            attrs[i] = attr
        at += length
    return chars, attrs


SCREENS = [
    ("menu", menu_screen(), menu_screen(("Clock", "Diary", "Calculator"), b"3:34:40 PM")),
    ("random", random_screen(7), random_screen(8)),
    ("light", light_screen(), mono_screen(3)),
    ("mono", mono_screen(5), light_screen()),
    ("all blank", blank_screen(0x07), menu_screen()),
]


def screen_file(path, screen):
    chars, attrs = screen
    with open(path, "wb") as f:
        f.write(bytes(b for pair in zip(chars, attrs) for b in pair))


# ----- what each cell must show ----------------------------------------------

def expected(ch, attr, colours):
    """(blank, glyph, fg, bg, bold) as the cell must show."""
    fg, bg = attr & 15, (attr >> 4) & 7
    if fg == bg or ch in (0x00, 0x20):
        return True, " ", None, ANSI_OF_PC[bg], None
    if colours >= 16:
        return False, glyph(ch), ANSI_OF_PC[fg & 7] + (8 if fg >= 8 else 0), ANSI_OF_PC[bg], False
    return False, glyph(ch), ANSI_OF_PC[fg & 7], ANSI_OF_PC[bg], fg >= 8


def compare(rows, screen, colours, origin, what):
    chars, attrs = screen
    faults = []
    for i in range(2000):
        r, c = divmod(i, 80)
        row = rows[r + origin[0]] if r + origin[0] < len(rows) else []
        cell = row[c + origin[1]] if c + origin[1] < len(row) else None
        blank, ch, fg, bg, bold = expected(chars[i], attrs[i], colours)
        if cell is None:
            faults.append("row %d column %d: not on the screen" % (r + 1, c + 1))
        elif blank:
            if (cell.ch, cell.bg, cell.reverse, cell.underline) != (" ", bg, False, False):
                faults.append("row %d column %d: %r on %s, not a blank on %d" % (r + 1, c + 1, cell.ch, cell.bg, bg))
        elif (cell.ch, cell.fg, cell.bg, cell.bold, cell.reverse) != (ch, fg, bg, bold, False):
            faults.append("row %d column %d: %r %s on %s bold %s, not %r %d on %d bold %s" % (
                r + 1, c + 1, cell.ch, cell.fg, cell.bg, cell.bold, ch, fg, bg, bold))
    if faults:
        raise AssertionError("%s: %d cells wrong:\n  %s" % (what, len(faults), "\n  ".join(faults[:20])))


# ----- the bound --------------------------------------------------------------

def bound(term, width, height, screen):
    """The least bytes a row-order painter can send for a full repaint."""
    curses.setupterm(term, sys.__stderr__.fileno())

    def cap(name, *args):
        text = curses.tigetstr(name)
        if not text:
            return None
        return len(curses.tparm(text, *args)) if args else len(text)

    colours = 16 if curses.tigetnum("colors") >= 16 else 8
    bce = curses.tigetflag("bce") == 1
    rep = curses.tigetstr("rep") is not None
    sgr0, bold_on, blink_on = cap("sgr0"), cap("bold"), cap("blink")
    top, left = (height - 25) // 2, (width - 80) // 2
    chars, attrs = screen
    looks = []
    for ch, attr in zip(chars, attrs):
        blank, text, fg, bg, bold = expected(ch, attr, colours)
        blink = bool(attr & 0x80) and blink_on is not None and not blank
        looks.append((blank, text, None if blank else (fg, bold, blink), bg))
    total = sgr0 + cap("setab", 0) + cap("clear")
    cursor, wrapped = (0, 0), False  # the clear leaves the cursor home
    fg, bg, on = None, 0, set()
    i = 0
    while i < 2000:
        blank, text, style, cell_bg = looks[i]
        if bce and blank and cell_bg == 0:
            i += 1
            continue
        row, column = i // 80 + top, i % 80 + left
        # A run of one look: the cells that must be written in it.
        end = i + 1
        while end % 80 and looks[end] == looks[i]:
            end += 1
        must = sum(1 for k in range(i, end) if not (bce and looks[k][0] and looks[k][3] == 0))
        # Getting there.
        if wrapped and (row, column) == (cursor[0] + 1, 0):
            move = 0
        elif (row, column) == cursor:
            move = 0
        else:
            options = [cap("cup", row, column)]
            if cursor[0] == row and column > cursor[1]:
                options += [column - cursor[1], cap("cuf", column - cursor[1]), cap("hpa", column)]
            elif cursor[0] == row:
                options += [cap("hpa", column), (cursor[1] - column) * cap("cub1")]
            elif row > cursor[0] and not wrapped:
                options.append(cap("cr") + (row - cursor[0]) * cap("cud1") + (cap("cuf", column) if column else 0))
            move = min(o for o in options if o is not None)
        # The strings the change of colours and attributes needs.
        change = 0
        if style is not None:
            need = {a for a, wanted in (("bold", style[1]), ("blink", style[2])) if wanted}
            if on - need:
                change += sgr0 + cap("setaf", style[0]) + cap("setab", cell_bg)
                on = set()
            else:
                change += (cap("setaf", style[0]) if style[0] != fg else 0) + (cap("setab", cell_bg) if cell_bg != bg else 0)
            change += sum(bold_on if a == "bold" else blink_on for a in need - on)
            fg, on = style[0], need
        elif cell_bg != bg:
            change += cap("setab", cell_bg)
        bg = cell_bg
        size = len(text.encode())
        glyphs = must * size
        if rep and must > 1:
            glyphs = min(glyphs, size + cap("rep", ord("A"), 2) - 1)
        total += move + change + glyphs
        last = max(k for k in range(i, end) if not (bce and looks[k][0] and looks[k][3] == 0))
        column = last % 80 + left
        wrapped = column == width - 1
        cursor = (row, column + (0 if wrapped else 1))
        i = last + 1
    return total


# ----- the terminals ------------------------------------------------------------

class Tmux:
    def __init__(self, term, width=80, height=25):
        self.term, self.size, self.shows, self.socket = term, (width, height), 0, None

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args), capture_output=True,
                              text=True, timeout=10, env=dict(os.environ, LC_ALL="C.UTF-8")).stdout

    def show(self, command):
        # A server of its own for each screen: one still going away after
        # kill-server would take a new session of the same name with it.
        self.close()
        self.shows += 1
        self.socket = "render-e2e-%d-%d" % (os.getpid(), self.shows)
        self.tmux("new-session", "-d", "-x", str(self.size[0]), "-y", str(self.size[1]),
                  "env TERM=%s LC_ALL=C.UTF-8 %s" % (self.term, " ".join(command)))

    def screen(self):
        return parse_capture(self.tmux("capture-pane", "-p", "-e", "-N"))

    def close(self):
        if self.socket:
            self.tmux("kill-server")


class Xterm:
    """An xterm on its own Xvfb display; the screen comes from print-immediate()."""

    def __init__(self, work, width=81, height=25):
        self.work, self.size, self.xterm = work, (width, height), None
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 1)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.endswith(b"\n"):
            raise AssertionError("Xvfb gave no display number")
        self.env = {"DISPLAY": ":" + number.decode().strip(), "PATH": "/usr/bin:/bin", "HOME": work,
                    "LC_ALL": "C.UTF-8"}

    def show(self, command):
        self.stop_xterm()
        for old in glob.glob(os.path.join(self.work, "shot*")):
            os.unlink(old)
        arguments = ["xterm", "-geometry", "%dx%d+0+0" % self.size, "-fa", "Monospace", "-fs", "10"]
        for resource in ("printFileImmediate: " + os.path.join(self.work, "shot"), "printOptsImmediate: 1",
                         "printModeImmediate: 2", "VT100.translations: #override <Key>F20: print-immediate()"):
            arguments += ["-xrm", "XTerm*" + resource]
        self.xterm = subprocess.Popen(arguments + ["-e", "env", "TERM=xterm-256color"] + command, env=self.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + TIMEOUT
        while not subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "XTerm"], env=self.env,
                                 capture_output=True, text=True).stdout.strip():
            if time.monotonic() > deadline:
                raise AssertionError("no xterm window")
            time.sleep(0.05)

    def screen(self):
        deadline = time.monotonic() + TIMEOUT
        pressed = 0
        while time.monotonic() < deadline:
            if time.monotonic() - pressed > 2:
                subprocess.run(["xdotool", "key", "F20"], env=self.env, capture_output=True)
                pressed = time.monotonic()
            for path in glob.glob(os.path.join(self.work, "shot*")):
                with open(path, "rb") as f:
                    data = f.read()
                if data.count(b"\n") >= self.size[1]:
                    text = data.decode("utf-8", "replace").replace("\r", "").replace("\x1b#5", "")
                    return parse_capture(text)[:self.size[1]]
            time.sleep(0.05)
        raise AssertionError("xterm printed no screen")

    def stop_xterm(self):
        if self.xterm and self.xterm.poll() is None:
            self.xterm.terminate()
            self.xterm.wait(timeout=5)

    def close(self):
        self.stop_xterm()
        self.xvfb.terminate()
        self.xvfb.wait(timeout=5)


CASES = {
    "tmux": lambda work: (Tmux("tmux-256color"), "tmux-256color", 16, (80, 25), False),
    "tmux_8": lambda work: (Tmux("screen"), "screen", 8, (80, 25), False),
    # xterm leaves trailing blanks out of its dump: the 81st column holds a mark.
    "xterm": lambda work: (Xterm(work), "xterm-256color", 16, (81, 25), True),
}


def wait_for(what, check):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def run_case(render, case):
    work = tempfile.mkdtemp(prefix="render-e2e-")
    terminal = None
    try:
        terminal, term, colours, (width, height), mark = CASES[case](work)
        origin = ((height - 25) // 2, (width - 80) // 2)
        for name, first, second in SCREENS:
            paths = [os.path.join(work, "first"), os.path.join(work, "second")]
            screen_file(paths[0], first)
            screen_file(paths[1], second)
            count = os.path.join(work, "count")
            if os.path.exists(count):
                os.unlink(count)
            for shown, files in ((first, paths[:1]), (second, paths)):
                terminal.show([render] + files + ["--count", count] + (["--mark"] if mark else []))
                wait_for("the count of %s" % name, lambda: os.path.exists(count) and open(count).read().endswith("\n"))
                if mark:
                    wait_for("the marks", lambda: all(len(r) >= width for r in terminal.screen()[:height]))
                compare(terminal.screen(), shown, colours, origin, "%s, %s" % (case, name if shown is first
                                                                              else name + " then its change"))
                sent = int(open(count).read())
                os.unlink(count)
            least = int(subprocess.run([sys.executable, __file__, "--bound", term, str(width), str(height), paths[0]],
                                       capture_output=True, text=True, check=True,
                                       env=dict(os.environ, TERM=term)).stdout)
            print("%s, %s: repaint %d bytes, bound %d, ratio %.3f" % (case, name, sent, least, sent / least))
            if sent > RATIO * least:
                raise AssertionError("%s: the repaint of %s took %d bytes, more than %.2f x %d"
                                     % (case, name, sent, RATIO, least))
    finally:
        if terminal:
            terminal.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    list_cases(CASES, {"xterm": ("xterm",)})
    if sys.argv[1] == "--bound":
        term, width, height, path = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
        data = open(path, "rb").read()
        print(bound(term, width, height, (list(data[0::2]), list(data[1::2]))))
        return 0
    try:
        run_case(sys.argv[1], sys.argv[2])
    except AssertionError as error:
        print("FAIL:", error)
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
