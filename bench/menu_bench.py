#!/usr/bin/env python3
"""Measures kesta against dialog, whiptail and fzf in an 80 x 25 pseudo-terminal.

For each program: time to the first full paint and its bytes, the bytes of a
full repaint (the answer to SIGWINCH at the same size, which every one of them
answers by drawing its whole screen again), CPU, bytes and wake-ups per second
while idle, key-to-screen latency and its bytes, the bytes sent for 60 page
keys typed ahead in one write (kesta: Right through 61 pages, the demo's three
over and over; dialog and whiptail: Page Down through a list of 1,000 items;
fzf: Page Down through 2,000 lines), click latency (kesta only: the peers take
no clicks in this setup) and peak resident memory; for kesta also the bytes of
a clock tick of one digit and of one where the tens of the seconds change too
(no peer shows a clock); for kesta alone also the CPU of a Right key onto a page with no file,
in a home that holds 100,000 other files (1,000 with --quick). Run from the
repository root after building:

    python3 bench/menu_bench.py [--build DIR] [--idle SECONDS] [--rounds N] [--starts N] [--quick]

--quick runs each program briefly, only to prove that the benchmark still works;
its figures are too short to quote.

A "burst" is output that ends when the terminal has been quiet for QUIET
seconds; its end is the time of its last byte, so the quiet wait itself is not
counted.
"""
import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

QUIET = 0.08
MOUSE_ON, MOUSE_OFF = b"\x1b[?1000h", b"\x1b[?1000l"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Pty:
    """A program on the slave side of a fresh 80 x 25 pseudo-terminal."""

    def __init__(self, argv, cwd=None, env=None):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.chunks = []  # (time, bytes)
        self.lock = threading.Lock()
        self.start = time.monotonic()
        self.proc = subprocess.Popen(
            argv, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.done = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while not self.done:
            r, _, _ = select.select([self.master], [], [], 0.05)
            if not r:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.chunks.append((time.monotonic(), data))

    def send(self, data):
        os.write(self.master, data)
        return time.monotonic()

    def since(self, t):
        with self.lock:
            return [c for c in self.chunks if c[0] >= t]

    def burst_after(self, t, timeout=5.0):
        """Waits for output after t, then for QUIET seconds of silence.
        Returns (end time of the burst, bytes in it) or (None, 0)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            got = self.since(t)
            if got and time.monotonic() - got[-1][0] >= QUIET:
                return got[-1][0], sum(len(c[1]) for c in got)
            time.sleep(0.005)
        got = self.since(t)
        return (got[-1][0], sum(len(c[1]) for c in got)) if got else (None, 0)

    def bytes_seen(self, t, needle, count=1, timeout=5.0):
        """The time of the output after t in which needle has come count times
        (None when it did not in time)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            data = b""
            for at, chunk in self.since(t):
                data += chunk
                if data.count(needle) >= count:
                    return at
            time.sleep(0.001)
        return None

    def proc_status(self, field):
        try:
            with open("/proc/%d/status" % self.proc.pid) as f:
                for line in f:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def cpu_ns(self):
        with open("/proc/%d/schedstat" % self.proc.pid) as f:
            return int(f.read().split()[0])

    def switches(self):
        """Voluntary context switches: each is the program going to sleep and
        being woken again. Preemptions while it runs are not wake-ups."""
        return self.proc_status("voluntary_ctxt_switches") or 0

    def close(self):
        self.done = True
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except OSError:
            pass
        try:
            self.proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        os.close(self.master)


def menu_items(n=17):
    items = []
    for i in range(n):
        items += [chr(ord("a") + i), "Program number %d of the demo page" % (i + 1)]
    return items


def programs(args):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    build = os.path.abspath(args.build)
    demo = os.path.join(build, "demo")
    kenv = dict(env, COMSPEC=os.path.join(build, "kesta-cmd"), KESTA_DRIVES="D=" + demo)
    found = []
    if os.path.exists(os.path.join(build, "kesta")) and os.path.isdir(demo):
        found.append(("kesta", [os.path.join(build, "kesta")], demo, kenv, b"\x1bOC", b"x", b"\x1bOC"))
    else:
        print("kesta: not built (run cmake --build build first)", file=sys.stderr)
    for peer in ("dialog", "whiptail"):
        if shutil.which(peer):
            # Keys go in keypad-transmit form (SS3), as the terminal sends them once a
            # program has switched keypad mode on. The peers' "next" is the next item.
            found.append((peer, [peer, "--menu", "Choose a program", "25", "80", "17"] + menu_items(),
                          None, env, b"\x1bOB", b"\x1b", b"\x1b[6~"))
        else:
            print("%s: not installed (apt-get install %s)" % (peer, peer), file=sys.stderr)
    if shutil.which("fzf"):
        # fzf over 2,000 lines on its standard input, with the terminal as
        # /dev/tty; the list from the top down, so that Down and Page Down move
        # through it (in fzf's own layout the first line is at the bottom).
        items = "for i in $(seq 1 2000); do echo \"Program number $i of the demo page\"; done"
        found.append(("fzf", ["sh", "-c", items + " | fzf --layout=reverse"], None, env, b"\x1b[B", b"\x1b",
                      b"\x1b[6~"))
    else:
        print("fzf: not installed (apt-get install fzf)", file=sys.stderr)
    return found


def first_paint(argv, cwd, env):
    """(ms, bytes) from the start to the end of the first burst of output."""
    p = Pty(argv, cwd=cwd, env=env)
    try:
        end, nbytes = p.burst_after(p.start, timeout=5)
        return ((end - p.start) * 1000 if end else None), nbytes
    finally:
        p.close()


CONTROL = re.compile(rb"\x1b(\[[0-9;?]*[@-~]|[()][0-9A-Za-z]|[=>])|[\x00-\x1f]")


def clock_ticks(p, seconds):
    """The bytes of kesta's clock ticks over the next seconds: (median of the
    ticks that change one digit, of those that change the tens of the seconds
    too). A tick is told by what it writes: one digit, or two ending in 0."""
    start = time.monotonic()
    one, tens = [], []
    at = start
    while time.monotonic() - start < seconds and not tens:
        end, nbytes = p.burst_after(at, timeout=2)
        if end is None:
            break
        data = b"".join(c[1] for c in p.since(at) if c[0] <= end)
        text = CONTROL.sub(b"", data)
        if len(text) == 1 and text.isdigit():
            one.append(nbytes)
        elif len(text) == 2 and text.isdigit() and text.endswith(b"0"):
            tens.append(nbytes)
        at = end + 1e-6
    median = lambda v: sorted(v)[len(v) // 2] if v else None
    return median(one), median(tens)


def wait_quiet(p):
    """Returns once the program has sent nothing for QUIET seconds."""
    quiet_since = time.monotonic()
    while True:
        got = p.since(quiet_since)
        if got:
            quiet_since = got[-1][0]
        if time.monotonic() - quiet_since >= QUIET:
            return
        time.sleep(0.005)


def measure(name, argv, cwd, env, next_key, quit_key, args):
    res = {}
    # The median of several starts: one start is at the mercy of the scheduler,
    # and kesta's clock may tick within the quiet wait that ends a burst.
    paints = sorted((first_paint(argv, cwd, env) for _ in range(args.starts)),
                    key=lambda r: (r[0] is None, r[0]))
    res["first paint ms"], res["first paint bytes"] = paints[len(paints) // 2]
    p = Pty(argv, cwd=cwd, env=env)
    try:
        p.burst_after(p.start, timeout=5)
        time.sleep(0.3)
        # Idle: the clock keeps running in kesta; nothing is typed.
        c0, s0, t0 = p.cpu_ns(), p.switches(), time.monotonic()
        time.sleep(args.idle)
        c1, s1, t1 = p.cpu_ns(), p.switches(), time.monotonic()
        rss = p.proc_status("VmHWM")
        secs = t1 - t0
        res["idle CPU %"] = (c1 - c0) / 1e9 / secs * 100
        res["idle bytes/s"] = sum(len(c[1]) for c in p.since(t0) if c[0] <= t1) / secs
        res["idle wake-ups/s"] = (s1 - s0) / secs
        if name == "kesta":
            one, tens = clock_ticks(p, 12.0)
            res["clock tick bytes"], res["clock tens tick bytes"] = one, tens
        # A full repaint: the same size again, and SIGWINCH.
        fcntl.ioctl(p.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        time.sleep(QUIET)
        t = time.monotonic()
        os.killpg(p.proc.pid, signal.SIGWINCH)
        end, nbytes = p.burst_after(t, timeout=2)
        res["full repaint bytes"] = nbytes if end else None
        time.sleep(0.2)
        # Key latency: after a quiet spell (just after a clock second), one key.
        lat, kb = [], []
        for _ in range(args.rounds):
            wait_quiet(p)
            sent = p.send(next_key)
            end, nbytes = p.burst_after(sent, timeout=2)
            if end:
                lat.append((end - sent) * 1000)
                kb.append(nbytes)
            time.sleep(0.12)
        if lat:
            lat.sort()
            res["key ms (median)"] = lat[len(lat) // 2]
            res["key bytes"] = sorted(kb)[len(kb) // 2]
        if name == "kesta":
            # A left click on the messages button (row 21, column 45): the menu
            # clears the screen to run the companion; measure the first output.
            time.sleep(0.2)
            sent = p.send(b"\x1b[<0;45;21M\x1b[<0;45;21m")
            got = []
            deadline = time.monotonic() + 2
            while not got and time.monotonic() < deadline:
                got = p.since(sent)
                time.sleep(0.001)
            res["click ms (to its command)"] = (got[0][0] - sent) * 1000 if got else None
            # To the hand-over: the menu switches mouse reporting off just before
            # its program starts. The companion's messages then show, and Escape
            # brings the menu back. The click waits out a double click's second
            # press; the key starts its program at once.
            for what, data in (("click", None), ("key", b"!")):
                if data is not None:
                    sent = p.send(data)
                handed = p.bytes_seen(sent, MOUSE_OFF)
                res["%s ms (to its program)" % what] = (handed - sent) * 1000 if handed else None
                if p.bytes_seen(sent, MOUSE_ON) is None:  # the companion is up
                    break
                back = p.send(b"\x1b")
                p.bytes_seen(back, MOUSE_ON)  # the menu again
                p.burst_after(back, timeout=2)
        res["peak RSS KB"] = max(v for v in (rss, p.proc_status("VmHWM"), 0) if v is not None) or None
        res["still running"] = p.proc.poll() is None
        p.send(quit_key)
        time.sleep(0.1)
    finally:
        p.close()
    return res


def typed_ahead(p, page_key):
    """Bytes sent for 60 page keys typed ahead in one write: every byte until
    the terminal has been quiet for QUIET seconds (a clock second of kesta's
    may fall in it: some 20 bytes)."""
    time.sleep(0.2)
    wait_quiet(p)
    sent = p.send(page_key * 60)
    end, nbytes = p.burst_after(sent, timeout=10)
    return nbytes if end else None


def kesta_typed_ahead(build, env):
    """typed_ahead for kesta on page 1 of 61 pages, so that every Right key
    turns to a page that differs from the one before."""
    import tempfile
    with tempfile.TemporaryDirectory(prefix="kesta-bench-") as home:
        demo = os.path.join(build, "demo")
        for name in os.listdir(demo):
            source = os.path.join(demo, name)
            if os.path.isfile(source):
                shutil.copy(source, home)
        # Pages 4..61 are the demo's 2, 3, 1, 2, ...: page 61, where the keys
        # end, is not page 1 again.
        for number in range(4, 62):
            shutil.copy(os.path.join(demo, str(number % 3 + 1)), os.path.join(home, str(number)))
        p = Pty([os.path.join(build, "kesta")], cwd=home, env=dict(env, KESTA_DRIVES="D=" + home))
        try:
            p.burst_after(p.start, timeout=5)
            return typed_ahead(p, b"\x1bOC")
        finally:
            p.send(b"x")
            time.sleep(0.1)
            p.close()


def peer_typed_ahead(name, argv, env, page_key):
    """typed_ahead for a peer; dialog and whiptail with a list of 1,000 items,
    so that every Page Down turns to another screen of it."""
    if name in ("dialog", "whiptail"):
        items = []
        for i in range(1000):
            items += [str(i + 1), "Program number %d of the demo page" % (i + 1)]
        argv = [name, "--menu", "Choose a program", "25", "80", "17"] + items
    p = Pty(argv, env=env)
    try:
        p.burst_after(p.start, timeout=5)
        return typed_ahead(p, page_key)
    finally:
        p.close()


def missing_pages(build, env, keys, other_files):
    """CPU ms per Right key over pages that have no file, in a home that holds
    other_files other files beside the demo's (a shared home, a download folder)."""
    import tempfile
    with tempfile.TemporaryDirectory(prefix="kesta-bench-") as home:
        demo = os.path.join(build, "demo")
        for name in os.listdir(demo):
            source = os.path.join(demo, name)
            if os.path.isfile(source):
                shutil.copy(source, home)
        for i in range(other_files):
            open(os.path.join(home, "other-%06d.txt" % i), "w").close()
        kenv = dict(env, KESTA_DRIVES="D=" + home)
        p = Pty([os.path.join(build, "kesta")], cwd=home, env=kenv)
        try:
            p.burst_after(p.start, timeout=5)
            for _ in range(3):  # past the demo's own pages
                p.burst_after(p.send(b"\x1bOC"), timeout=2)
            c0 = p.cpu_ns()
            for _ in range(keys):
                p.burst_after(p.send(b"\x1bOC"), timeout=2)
            per_key = (p.cpu_ns() - c0) / 1e6 / keys
            p.send(b"x")
            time.sleep(0.1)
            return per_key
        finally:
            p.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--idle", type=float, default=5.0, help="idle window in seconds")
    ap.add_argument("--rounds", type=int, default=9, help="key presses to time")
    ap.add_argument("--starts", type=int, default=7, help="starts to time the first paint")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build directory")
    ap.add_argument("--quick", action="store_true", help="short run that only proves the bench works")
    args = ap.parse_args()
    if args.quick:
        args.idle, args.rounds, args.starts = 1.5, 3, 1
    results = {}
    for name, argv, cwd, env, nk, qk, pk in programs(args):
        results[name] = measure(name, argv, cwd, env, nk, qk, args)
        if name != "kesta":
            results[name]["60 page keys bytes"] = peer_typed_ahead(name, argv, env, pk)
    if not results:
        return 1
    if "kesta" in results:
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                                 COMSPEC=os.path.join(os.path.abspath(args.build), "kesta-cmd"))
        files = 1000 if args.quick else 100000
        results["kesta"]["60 page keys bytes"] = kesta_typed_ahead(os.path.abspath(args.build), env)
        results["kesta"]["missing page CPU ms/key"] = missing_pages(
            os.path.abspath(args.build), env, 5 if args.quick else 30, files)
    keys = []
    for r in results.values():
        for k in r:
            if k not in keys:
                keys.append(k)
    names = list(results)
    print("%-26s" % "" + "".join("%14s" % n for n in names) + ("%16s" % "kesta/best peer" if "kesta" in results else ""))
    for k in keys:
        row = "%-26s" % k
        vals = []
        for n in names:
            v = results[n].get(k)
            vals.append(v)
            row += "%14s" % ("-" if v is None else ("%.3f" % v if isinstance(v, float) else str(v)))
        if "kesta" in results and len(names) > 1:
            peers = [results[n].get(k) for n in names if n != "kesta"]
            peers = [v for v in peers if v is not None]
            mine = results["kesta"].get(k)
            if peers and mine is not None and min(peers) > 0:
                row += "%16.2f" % (mine / min(peers))
            else:
                row += "%16s" % "-"
        print(row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
