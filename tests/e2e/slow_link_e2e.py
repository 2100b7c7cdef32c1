#!/usr/bin/env python3
"""Input that must start nothing: a key whose bytes a slow link parts, a paste,
the second click of a double click; and page keys typed ahead, which must cost
no more than the page they end on.

Every letter a..q of page 1 is an entry that the recording COMSPEC would log,
so a key read as letters leaves a record. The menu runs on a bare
pseudo-terminal (PtySession: the test writes the terminal's bytes itself and
reads the menu's output) or in tmux (tmux_session's Session); the double-click and
companion cases run the real talvern as TALVERN.exe through kesta-cmd.

Usage: slow_link_e2e.py KESTA CASE
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

from tmux_session import TIMEOUT, Session, check, list_cases, page_bytes, run_case

SPLITS = (0.04, 0.1, 0.3)  # seconds between a key's ESC and the rest of it
FIRST_PAGE_TITLE = "Entry a"
SECOND_PAGE_TITLE = "ZZZZZZZZZZ"  # no character in common with FIRST_PAGE_TITLE's cells


def letter_pages(s):
    """Page 1: an entry on every letter a..q; page 2: one title that differs
    from page 1's first title in every cell."""
    letters = "abcdefghijklmnopq"
    entries = [(("Entry " + c).encode(), b"D:\\Home", ("MARK" + c).encode()) for c in letters]
    with open(os.path.join(s.home, "1"), "wb") as f:
        f.write(page_bytes(s.kesta, entries))
    with open(os.path.join(s.home, "2"), "wb") as f:
        f.write(page_bytes(s.kesta, [(SECOND_PAGE_TITLE.encode(), b"D:\\Home", b"MARKTWO")]))


def check_nothing_started(s, what):
    check(not s.records(), "%s started something: %r" % (what, s.records()))
    check(not os.path.exists(os.path.join(s.work, "rc")), "%s: the menu ended" % what)


class PtySession(Session):
    """The menu on the slave side of a pseudo-terminal of the test's own: what
    it is sent arrives exactly as written, with the pauses between writes."""

    def start(self, command, size):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[1], size[0], 0, 0))
        self.output = b""
        self.lock = threading.Lock()
        self.process = subprocess.Popen(command, cwd=self.home, stdin=slave, stdout=slave, stderr=slave,
                                        start_new_session=True,
                                        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.reading = True
        self.reader = threading.Thread(target=self.read_output, daemon=True)
        self.reader.start()

    def read_output(self):
        while self.reading:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.output += data

    def close(self):
        process = getattr(self, "process", None)
        if process is not None:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except OSError:
                pass
            process.wait()
            self.reading = False
            self.reader.join()
            os.close(self.master)
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)

    def raw(self, data):
        os.write(self.master, data)

    def shown_since(self, mark):
        with self.lock:
            return self.output[mark:]

    def mark(self):
        with self.lock:
            return len(self.output)

    def snapshot(self):
        return "output so far (last 600 bytes): %r" % self.shown_since(max(0, self.mark() - 600))


def send_parted(s, first, rest, pause):
    """A key as a slow link delivers it: first, a pause, then the rest."""
    s.raw(first)
    time.sleep(pause)
    s.raw(rest)


def wait_page(s, shown, what):
    """Waits for shown() and fails at once when a run was recorded instead."""
    deadline = time.monotonic() + TIMEOUT
    while not shown():
        check(not s.records(), "%s started an entry: %r" % (what, s.records()))
        check(time.monotonic() < deadline, "timed out waiting for %s to page\n%s" % (what, s.snapshot()))
        time.sleep(0.02)


def parted_arrows(s, watch):
    """Right then Left, each parted after its ESC, in CSI and in SS3 form (the
    latter is what a terminal in application cursor mode sends). watch(),
    called before a key is sent, gives the test that a title shows after it."""
    for pause in SPLITS:
        for right, left in ((b"[C", b"[D"), (b"OC", b"OD")):
            for rest, title in ((right, SECOND_PAGE_TITLE), (left, FIRST_PAGE_TITLE)):
                what = "ESC, %d ms, %r" % (pause * 1000, rest)
                shows = watch()
                send_parted(s, b"\x1b", rest, pause)
                wait_page(s, lambda: shows(title), what)
    time.sleep(0.5)  # a stray letter after the last page would have started its entry by now
    check_nothing_started(s, "parted arrow keys")


def case_pty_parted_keys(s):
    deadline = time.monotonic() + TIMEOUT
    while FIRST_PAGE_TITLE.encode() not in s.shown_since(0):
        check(time.monotonic() < deadline, "the menu never showed page 1\n" + s.snapshot())
        time.sleep(0.02)

    def watch():
        mark = s.mark()
        return lambda title: title.encode() in s.shown_since(mark)
    parted_arrows(s, watch)


def case_tmux_parted_keys(s):
    # tmux's own escape time applies to what its clients type, not to send-keys;
    # set to 0 all the same, so that only the pauses here part the keys.
    s.tmux("set-option", "-s", "escape-time", "0")
    s.wait_text(4, 9, FIRST_PAGE_TITLE)
    parted_arrows(s, lambda: lambda title: s.text(4, 9, len(title)) == title)


def case_tmux_parted_alt_letters(s):
    # Alt-X and Alt-A parted by 300 ms: with the longer wait (ssh, ESCDELAY)
    # they stay Alt keys, which only beep here (no companion), instead of
    # Escape and the letters that end the menu and run entry a.
    s.tmux("set-option", "-s", "escape-time", "0")
    s.wait_text(4, 9, FIRST_PAGE_TITLE)
    for letter in (b"x", b"a"):
        send_parted(s, b"\x1b", letter, 0.3)
    time.sleep(0.5)
    check_nothing_started(s, "Alt-X and Alt-A parted by 300 ms")
    s.keys("Right")
    s.wait_text(4, 9, SECOND_PAGE_TITLE)


# ----- keys typed ahead -------------------------------------------------------

BURST_PAGES = 20  # Right keys in one write: from page 1 to page 21


def page_title(number):
    """A title that differs from every other page's in every cell."""
    return chr(ord("A") + number - 1) * 10


def lettered_pages(s):
    """Pages 1..BURST_PAGES + 1, each with one entry titled by page_title."""
    for number in range(1, BURST_PAGES + 2):
        with open(os.path.join(s.home, str(number)), "wb") as f:
            f.write(page_bytes(s.kesta, [(page_title(number).encode(), b"D:\\Home", b"MARK")]))


def output_after(s, data, needle):
    """Sends data and returns every byte the menu sent from then until needle
    has come and the terminal has been quiet for half a second after it."""
    mark = s.mark()
    s.raw(data)
    deadline = time.monotonic() + TIMEOUT
    while needle not in s.shown_since(mark):
        check(time.monotonic() < deadline, "timed out waiting for %r\n%s" % (needle, s.snapshot()))
        time.sleep(0.02)
    length = s.mark()
    while True:
        time.sleep(0.5)
        if s.mark() == length:
            return s.shown_since(mark)
        length = s.mark()


def case_pty_typed_ahead_pages(s):
    deadline = time.monotonic() + TIMEOUT
    while page_title(1).encode() not in s.shown_since(0):
        check(time.monotonic() < deadline, "the menu never showed page 1\n" + s.snapshot())
        time.sleep(0.02)
    # One repaint: a single Right, page 1 to page 2, and back.
    one_page = len(output_after(s, b"\x1b[C", page_title(2).encode()))
    output_after(s, b"\x1b[D", page_title(1).encode())
    # The burst ends on its last page, and what it sends is about one repaint:
    # painting every page in between would be BURST_PAGES of them.
    burst = output_after(s, b"\x1b[C" * BURST_PAGES, page_title(BURST_PAGES + 1).encode())
    check(len(burst) <= 3 * one_page,
          "%d Right keys typed ahead sent %d bytes; one page's repaint is %d" % (BURST_PAGES, len(burst), one_page))
    painted = [n for n in range(2, BURST_PAGES + 1) if page_title(n).encode() in burst]
    check(len(painted) <= 2, "the pages in between were painted: %r" % painted)
    check(s.shown_since(max(0, s.mark() - 4096)).rfind(page_title(BURST_PAGES + 1).encode()) >= 0,
          "the burst did not end on page %d\n%s" % (BURST_PAGES + 1, s.snapshot()))


# ----- pastes ----------------------------------------------------------------

PASTES = (b"xabc", b"a hello", b"!\r")


def check_pastes_start_nothing(s, paste):
    s.wait_text(4, 9, FIRST_PAGE_TITLE)
    for text in PASTES:
        paste(text)
    time.sleep(0.5)
    check_nothing_started(s, "pasting %r" % (PASTES,))
    s.keys("Right")  # keys after the paste are keys
    s.wait_text(4, 9, SECOND_PAGE_TITLE)
    check_nothing_started(s, "Right after the pastes")


def case_paste_bracketed_bytes(s):
    # The bytes of a terminal that brackets pastes, sent as they are.
    check_pastes_start_nothing(s, lambda text: s.raw(b"\x1b[200~" + text + b"\x1b[201~"))


def case_paste_buffer(s):
    # tmux's own paste: it brackets the text only when the program in the pane
    # has asked for bracketed paste (mode 2004).
    def paste(text):
        s.tmux("set-buffer", "-b", "slow-link", text.decode())
        s.tmux("paste-buffer", "-p", "-b", "slow-link")
    check_pastes_start_nothing(s, paste)


# ----- the companion -----------------------------------------------------------

MESSAGES_BUTTON = (21, 50)
MESSAGES_TITLE = "Messages"


def real_companion(s):
    """The real talvern as TALVERN.exe, one screen of messages, page 1 with an
    entry that runs TALVERN too and one that leaves a mark file, COMSPEC
    kesta-cmd (set in env)."""
    shutil.copy2(os.path.join(os.path.dirname(s.kesta), "companion", "talvern"), os.path.join(s.home, "TALVERN.exe"))
    with open(os.path.join(s.home, "MESSAGES.TXT"), "w") as f:
        f.write("first message\r\nsecond message\r\n")
    with open(os.path.join(s.home, "1"), "wb") as f:
        f.write(page_bytes(s.kesta, [(b"Messages again", b"D:\\Home", b"TALVERN/message"),
                                     (b"Leaves a mark", b"D:\\Home", b"touch MARKED")]))


def kesta_cmd(s):
    return os.path.join(os.path.dirname(s.kesta), "kesta-cmd")


def messages_shown(s):
    return s.text(1, 2, len(MESSAGES_TITLE)) == MESSAGES_TITLE


def check_messages_stay(s, what):
    """The companion shows its messages and still shows them a second later:
    nothing of what started it reached it as input."""
    # Dismissed at once, they may never be seen at all.
    s.wait_for("the messages to show after %s (a click that reaches the companion dismisses them)" % what,
               lambda: messages_shown(s))
    time.sleep(1.0)
    check(messages_shown(s), "%s: the messages were dismissed at once\n%s" % (what, s.snapshot()))
    s.keys("Escape")
    s.wait_text(25, 70, "PAGE 1")


def double_click(s, row, column):
    report = b"\x1b[<0;%d;%dM\x1b[<0;%d;%dm" % (column, row, column, row)
    s.raw(report)
    time.sleep(0.1)  # xdotool's interval between the clicks of --repeat
    s.raw(report)


def case_tmux_double_click(s):
    s.wait_text(25, 70, "PAGE 1")
    double_click(s, *MESSAGES_BUTTON)
    check_messages_stay(s, "a double click on the messages button")
    double_click(s, 4, 20)
    check_messages_stay(s, "a double click on an entry that runs TALVERN")


def case_tmux_double_click_ends_companion(s):
    # A click ends the messages; the second click of a double click over an
    # entry must not reach the menu and start that entry.
    s.wait_text(25, 70, "PAGE 1")
    s.keys("!")
    s.wait_for("the messages", lambda: messages_shown(s))
    double_click(s, 6, 20)
    s.wait_text(6, 9, "Leaves a mark")
    time.sleep(1.0)
    check(not os.path.exists(os.path.join(s.home, "MARKED")),
          "the second click of the double click that ended the companion started an entry")


def case_companion_paste(s):
    s.wait_text(25, 70, "PAGE 1")
    s.keys("!")
    s.wait_for("the messages", lambda: messages_shown(s))
    s.raw(b"\x1b[200~xabc\x1b[201~")  # any key would leave the messages
    time.sleep(0.5)
    check(messages_shown(s), "a paste dismissed the companion's messages\n" + s.snapshot())
    s.keys("Escape")
    s.wait_text(25, 70, "PAGE 1")


def companion_options():
    return {"prepare": real_companion, "env": {"COMSPEC": kesta_cmd}}


CASES = {
    "pty_parted_keys": (case_pty_parted_keys, PtySession, {"prepare": letter_pages}),
    "pty_typed_ahead_pages": (case_pty_typed_ahead_pages, PtySession, {"prepare": lettered_pages}),
    "tmux_parted_keys": (case_tmux_parted_keys, Session, {"prepare": letter_pages}),
    "tmux_parted_alt_over_ssh": (case_tmux_parted_alt_letters, Session,
                                 {"prepare": letter_pages, "env": {"SSH_CONNECTION": "192.0.2.1 50000 192.0.2.2 22"}}),
    "tmux_parted_alt_escdelay": (case_tmux_parted_alt_letters, Session,
                                 {"prepare": letter_pages, "env": {"ESCDELAY": "600"}}),
    "paste_bracketed_bytes": (case_paste_bracketed_bytes, Session, {"prepare": letter_pages}),
    "paste_buffer": (case_paste_buffer, Session, {"prepare": letter_pages}),
    "tmux_double_click": (case_tmux_double_click, Session, companion_options()),
    "tmux_double_click_ends_companion": (case_tmux_double_click_ends_companion, Session, companion_options()),
    "companion_paste": (case_companion_paste, Session, companion_options()),
}


def main():
    list_cases(CASES)
    name = sys.argv[2]
    run, kind, options = CASES[name]
    run_case(sys.argv[1], name, "slow-" + name, run, options, kind=kind)


if __name__ == "__main__":
    main()
