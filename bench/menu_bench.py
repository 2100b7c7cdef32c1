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
in a home that holds 100,000 other files (1,000 with --quick), and the stat
calls of a page change in a home 24 folders deep. Beside sh -c, the time from
the key to the main of a small C child that the entry starts (through the menu
and kesta-cmd /C; sh -c is started from here), and from that child's exit to
the menu repainted. With a 1 MB environment, the first paint of every program,
fzf's too where it is installed. Run from the repository root after building:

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

    def __init__(self, argv, cwd=None, env=None, stdin=None):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.chunks = []  # (time, bytes)
        self.lock = threading.Lock()
        self.start = time.monotonic()
        self.proc = subprocess.Popen(
            argv, cwd=cwd, env=env, stdin=slave if stdin is None else stdin, stdout=slave, stderr=slave,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(1, termios.TIOCSCTTY, 0))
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


def first_paint(argv, cwd, env, stdin=None):
    """(ms, bytes) from the start to the end of the first burst of output."""
    p = Pty(argv, cwd=cwd, env=env, stdin=stdin)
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

CHILD_SOURCE = r"""
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
/* Writes the CLOCK_MONOTONIC time of its main, then of its exit, to $BENCH_TIMES. */
static void stamp(FILE* f) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    fprintf(f, "%lld.%09ld\n", (long long)t.tv_sec, t.tv_nsec);
}
int main(void) {
    FILE* f = fopen(getenv("BENCH_TIMES"), "a");
    if (!f) return 1;
    stamp(f);
    fflush(f);
    stamp(f);
    return fclose(f) != 0;
}
"""


def build_child(folder):
    """The child every launch row starts: a C program that notes when its main
    ran and when it left (Python's time.monotonic reads the same clock)."""
    source = os.path.join(folder, "benchchild.c")
    with open(source, "w") as f:
        f.write(CHILD_SOURCE)
    program = os.path.join(folder, "benchchild")
    subprocess.run(["cc", "-O2", "-o", program, source], check=True)
    os.unlink(source)
    return program


def read_stamps(path):
    try:
        with open(path) as f:
            return [float(line) for line in f if line.strip()]
    except OSError:
        return []


def median(values):
    values = sorted(v for v in values if v is not None)
    return values[len(values) // 2] if values else None


def bench_home(build, folder):
    """A copy of the demo's page files in folder, page 1 given an entry q that
    starts the bench child from D:\\ (folder)."""
    demo = os.path.join(build, "demo")
    for name in os.listdir(demo):
        source = os.path.join(demo, name)
        if os.path.isfile(source):
            shutil.copy(source, folder)
    subprocess.run([os.path.join(build, "tools", "kesta-page"), "set", folder, "1", "q", "--title", "Bench child",
                    "--dir", "D:\\", "--command", "benchchild"], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, KESTA_DRIVES="D=" + folder))


def launches(build, env, rounds):
    """key -> the child's main, through the menu and kesta-cmd /C, beside
    sh -c starting the same child from here; and the child's exit -> the
    menu repainted (its mouse reporting back on and its screen written)."""
    import tempfile
    res = {}
    with tempfile.TemporaryDirectory(prefix="kesta-bench-") as home:
        bin_folder = os.path.join(home, "bin")
        os.mkdir(bin_folder)
        build_child(bin_folder)
        bench_home(build, home)
        times = os.path.join(home, "times")
        path = bin_folder + ":" + env.get("PATH", "/usr/bin:/bin")
        cenv = dict(env, PATH=path, BENCH_TIMES=times)
        kenv = dict(cenv, KESTA_DRIVES="D=" + home)
        p = Pty([os.path.join(build, "kesta")], cwd=home, env=kenv)
        lat, back, shell = [], [], []
        try:
            p.burst_after(p.start, timeout=5)
            # Rounds of one start each way, one after the other, so that a busy
            # moment of the machine falls on both alike.
            for _ in range(rounds):
                # sh -c, the way a menu built on the shell starts an entry,
                # through posix_spawn (vfork): as little of this Python's own
                # cost as can be.
                if os.path.exists(times):
                    os.unlink(times)
                os.chdir(home)
                t0 = time.monotonic()
                pid = os.posix_spawn("/bin/sh", ["sh", "-c", "benchchild"], cenv)
                os.waitpid(pid, 0)
                os.chdir(ROOT)
                stamps = read_stamps(times)
                if stamps:
                    shell.append((stamps[0] - t0) * 1000)
                    os.unlink(times)
                time.sleep(0.15)
                sent = p.send(b"q")
                repainted = p.bytes_seen(sent, MOUSE_ON)
                end, _ = p.burst_after(repainted or sent, timeout=2)
                stamps = read_stamps(times)
                if len(stamps) == 2:
                    lat.append((stamps[0] - sent) * 1000)
                    if end:
                        back.append((end - stamps[1]) * 1000)
            p.send(b"x")
            time.sleep(0.1)
        finally:
            p.close()
        res["sh -c"] = {"key -> child main ms": median(shell)}
        res["kesta"] = {"key -> child main ms": median(lat), "child exit -> menu ms": median(back)}
    return res


def big_environment(env, size=1 << 20):
    """env with about size bytes more in 1 KB variables, as a session that
    exported a lot (or a desktop that did) hands its programs."""
    big = dict(env)
    value = "v" * 1000
    for i in range(size // 1024):
        big["BENCH_FILL_%05d" % i] = value
    return big


def startups_with_big_environment(args, found):
    """The first paint with a 1 MB environment, for every program, fzf too;
    one start of each in turn, round after round."""
    import tempfile
    # fzf is started here on a short list of its own, not on the 2,000 lines
    # that its page keys run through.
    starts = [(name, argv, cwd, big_environment(env)) for name, argv, cwd, env, *_ in found if name != "fzf"]
    items = None
    if shutil.which("fzf"):
        items = tempfile.TemporaryFile()
        items.write("\n".join("Program number %d of the demo page" % (i + 1) for i in range(17)).encode())
        items.flush()
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        starts.append(("fzf", ["fzf", "--height=100%"], None, big_environment(env)))
    else:
        print("fzf: not installed (apt-get install fzf)", file=sys.stderr)
    paints = {name: [] for name, _, _, _ in starts}
    try:
        for _ in range(args.starts * 2):
            for name, argv, cwd, env in starts:
                stdin = None
                if name == "fzf":
                    items.seek(0)
                    stdin = items
                paints[name].append(first_paint(argv, cwd, env, stdin=stdin)[0])
    finally:
        if items is not None:
            items.close()
    return {name: median(values) for name, values in paints.items()}


def deep_home_stats(build, env, keys, components=24):
    """stat calls (stat, lstat, fstat, newfstatat, statx)
    per page change in a home that is components folders deep from the root,
    short enough (one letter each) to be the current directory of C:."""
    import tempfile
    if not shutil.which("strace"):
        print("strace: not installed: no stat count", file=sys.stderr)
        return None
    base = tempfile.mkdtemp(prefix="kd", dir="/tmp")  # two components
    try:
        home = base
        for i in range(components - 2):
            home = os.path.join(home, chr(ord("a") + i % 26))
        os.makedirs(home)
        bench_home(build, home)
        kenv = dict(env, KESTA_DRIVES="")
        p = Pty([os.path.join(build, "kesta")], cwd=home, env=kenv)
        try:
            p.burst_after(p.start, timeout=5)
            out = os.path.join(base, "strace.out")
            tracer = subprocess.Popen(["strace", "-c", "-e", "trace=stat,lstat,fstat,newfstatat,statx", "-o", out, "-p", str(p.proc.pid)],
                                      stderr=subprocess.DEVNULL)
            time.sleep(0.5)  # attached
            for i in range(keys):  # Right and Left: pages 1 and 2 in turn
                p.burst_after(p.send(b"\x1bOC" if i % 2 == 0 else b"\x1bOD"), timeout=2)
            time.sleep(0.2)
            tracer.send_signal(signal.SIGINT)
            tracer.wait(timeout=5)
            total = 0
            with open(out) as f:
                for line in f:
                    fields = line.split()
                    if len(fields) >= 5 and fields[-1] != "total" and fields[3].isdigit():
                        total += int(fields[3])
            p.send(b"x")
            time.sleep(0.1)
            return total / keys
        finally:
            p.close()
    finally:
        shutil.rmtree(base, ignore_errors=True)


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
    found = programs(args)
    for name, argv, cwd, env, nk, qk, pk in found:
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
        results["kesta"]["stats/page, 24-deep home"] = deep_home_stats(
            os.path.abspath(args.build), env, 6 if args.quick else 20)
        for name, row in launches(os.path.abspath(args.build), env, args.rounds * 3).items():
            results.setdefault(name, {}).update(row)
    for name, ms in startups_with_big_environment(args, found).items():
        results.setdefault(name, {})["first paint ms, 1 MB env"] = ms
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
