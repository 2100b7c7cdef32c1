#!/usr/bin/env python3
"""A child that records every byte its terminal sends it.

It puts its standard input (a terminal) into raw mode with TCSANOW, so bytes
that were already waiting stay readable, and logs each read as one line:

    start pid=1234
    ready
    read 3 0.120 1b5b3c                (sequence number, seconds since start, bytes in hex)
    end until                          (why it stopped: until, quiet, total, eof)

It ends on the first of: the --until byte sequence has arrived (anywhere in
what was read), nothing arrived for --quiet seconds, --total seconds have
passed, or end of input. Its terminal modes are then put back as they were.

With --query it first asks the terminal about private modes with DECRQM
(ESC [ ? Pm $ p) and sends a primary device-attributes request (ESC [ c) last;
the terminal answers in order, so the answer to ESC [ c ends the run (unless
--until says otherwise) and every mode answer is in before it. The answers are
logged as "mode 1000 2" (Pm and Ps: 1 set, 2 reset, 0 unknown, 3/4 permanent)
besides the raw bytes.

The log is named by --log or, failing that, the RECORD_LOG environment variable.
Lines are appended and flushed as they are written, so a test can poll the file.

Usage: record_child.py [--log PATH] [--until TEXT] [--quiet S] [--total S] [--query]
TEXT takes Python escapes: --until 'q' or --until '\\x1b[c'.
"""
import argparse
import os
import re
import select
import sys
import termios
import time

QUERIED_MODES = (1000, 1002, 1003, 1006, 1049, 25, 1036, 1, 66, 2004, 1004, 1007)
MODE_ANSWER = re.compile(rb"\x1b\[\?(\d+);(\d+)\$y")
DEVICE_ATTRIBUTES = re.compile(rb"\x1b\[\?[0-9;]*c")


def recorded_runs(path):
    """The runs recorded in a log of this program: each a dict of its bytes, whether it is
    ready (reading raw) and how it ended (None while it reads)."""
    runs = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                word = line.split()
                if word[0] == "start":
                    runs.append({"bytes": b"", "ready": False, "end": None})
                elif word[0] == "ready":
                    runs[-1]["ready"] = True
                elif word[0] == "read":
                    runs[-1]["bytes"] += bytes.fromhex(word[3])
                elif word[0] == "end":
                    runs[-1]["end"] = word[1]
    return runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", default=os.environ.get("RECORD_LOG"))
    parser.add_argument("--until", help="end once this byte sequence has arrived")
    parser.add_argument("--quiet", type=float, help="end after this many seconds without input")
    parser.add_argument("--total", type=float, default=60.0, help="end after this many seconds in all")
    parser.add_argument("--query", action="store_true", help="ask for the private modes first")
    options = parser.parse_args()
    if not options.log:
        parser.error("no log: give --log or set RECORD_LOG")
    until = options.until.encode("latin-1").decode("unicode_escape").encode("latin-1") if options.until else None

    log = open(options.log, "a")

    def note(line):
        log.write(line + "\n")
        log.flush()

    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    note("start pid=%d" % os.getpid())
    started = time.monotonic()
    received = bytearray()
    reason = "eof"
    try:
        # What cfmakeraw does: no line editing, echo, signals or translations.
        raw = termios.tcgetattr(fd)
        raw[0] &= ~(termios.BRKINT | termios.ICRNL | termios.INPCK | termios.ISTRIP | termios.IXON
                    | termios.INLCR | termios.IGNCR | termios.PARMRK | termios.IGNBRK)
        raw[1] &= ~termios.OPOST
        raw[2] &= ~(termios.CSIZE | termios.PARENB)
        raw[2] |= termios.CS8
        raw[3] &= ~(termios.ECHO | termios.ECHONL | termios.ICANON | termios.ISIG | termios.IEXTEN)
        raw[6][termios.VMIN] = 1
        raw[6][termios.VTIME] = 0
        termios.tcsetattr(fd, termios.TCSANOW, raw)
        if options.query:
            questions = b"".join(b"\x1b[?%d$p" % m for m in QUERIED_MODES) + b"\x1b[c"
            os.write(sys.stdout.fileno(), questions)
        note("ready")
        last = started
        count = 0
        while True:
            now = time.monotonic()
            wait = options.total - (now - started)
            if options.quiet is not None:
                wait = min(wait, options.quiet - (now - last))
            if wait <= 0:
                reason = "total" if options.total - (now - started) <= 0 else "quiet"
                break
            ready, _, _ = select.select([fd], [], [], wait)
            if not ready:
                continue
            data = os.read(fd, 4096)
            if not data:
                reason = "eof"
                break
            count += 1
            last = time.monotonic()
            received += data
            note("read %d %.3f %s" % (count, last - started, data.hex()))
            if until is not None:
                if until in received:
                    reason = "until"
                    break
            elif options.query and DEVICE_ATTRIBUTES.search(received):
                reason = "until"
                break
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, saved)
        for mode, value in MODE_ANSWER.findall(bytes(received)):
            note("mode %s %s" % (mode.decode(), value.decode()))
        note("end " + reason)
        log.close()


if __name__ == "__main__":
    main()
