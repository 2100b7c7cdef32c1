#!/usr/bin/env python3
"""Host CPU of DOSBox while KESTA.COM idles, beside DOSBox waiting at PAUSE.

DOSBox runs at fixed cycles (an emulated machine of a given speed), so the host
CPU it takes follows what the DOS program does while it waits: a program that
polls without pause keeps the emulated processor busy, one that halts or gives
its time slice back lets DOSBox sleep. The same DOSBox, with the same config,
first runs the menu doing nothing (no keys, no mouse), then DOS's own PAUSE
(which waits for a key in the BIOS). For each, the script waits for start-up,
reads utime + stime of the DOSBox process from /proc/<pid>/stat, waits SECONDS,
reads them again and ends DOSBox. Run from the repository root after building:

    python3 bench/dos_idle.py [--build DIR] [--cycles N] [--seconds S] [--rounds N]

The figures are clock ticks (CLK_TCK, normally 100 per second) over the window;
the median of the rounds is printed, and the menu's share of PAUSE's.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTLE_SECONDS = 3.0


def blank_screen_file():
    # One plane of blanks, one of attribute 7, packed as runs (FFh count).
    plane = lambda byte: bytes([byte]) + bytes([0xFF, 0xFF]) * 7 + bytes([0xFF, 0xD6])
    return (plane(0x20) + plane(0x07)).ljust(548, b"\0")


def page_file():
    field = lambda text: text.encode().ljust(30, b" ")
    return (field("Idle") + field("") + field("")).ljust(1530, b"\0")


def write_config(folder, cycles, command):
    conf = os.path.join(folder, "dosbox.conf")
    with open(conf, "w") as out:
        out.write(
            "[sdl]\noutput=surface\n"
            "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
            f"[cpu]\ncore=normal\ncycles=fixed {cycles}\n"
            "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
            "[autoexec]\n"
            f'mount c "{os.path.join(folder, "C")}"\nc:\n@echo off\n{command}\nexit\n')
    return conf


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def measure(folder, cycles, command, seconds):
    conf = write_config(folder, cycles, command)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    proc = subprocess.Popen(["dosbox", "-conf", conf], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(SETTLE_SECONDS)
        if proc.poll() is not None:
            raise RuntimeError(f"DOSBox ended early running {command!r}")
        before = cpu_ticks(proc.pid)
        time.sleep(seconds)
        after = cpu_ticks(proc.pid)
        if proc.poll() is not None:
            raise RuntimeError(f"DOSBox ended during the measurement of {command!r}")
        return after - before
    finally:
        proc.kill()
        proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--cycles", type=int, default=20000)
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    if shutil.which("dosbox") is None:
        sys.exit("dosbox is not on PATH")
    com = os.path.join(args.build, "KESTA.COM")
    if not os.path.exists(com):
        sys.exit(f"{com} not found: build first")

    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "C"))
        shutil.copy(com, os.path.join(folder, "C", "KESTA.COM"))
        with open(os.path.join(folder, "C", "Screen.VX"), "wb") as f:
            f.write(blank_screen_file())
        with open(os.path.join(folder, "C", "1"), "wb") as f:
            f.write(page_file())
        menu, pause = [], []
        for _ in range(args.rounds):
            menu.append(measure(folder, args.cycles, "KESTA", args.seconds))
            pause.append(measure(folder, args.cycles, "PAUSE", args.seconds))

    hz = os.sysconf("SC_CLK_TCK")
    m, p = statistics.median(menu), statistics.median(pause)
    print(f"DOSBox cycles=fixed {args.cycles}, {args.seconds:g} s windows, "
          f"{args.rounds} rounds, {hz} ticks/s")
    print(f"menu idle:  {m:g} ticks ({100 * m / (hz * args.seconds):.1f}% of a core)  rounds {menu}")
    print(f"PAUSE:      {p:g} ticks ({100 * p / (hz * args.seconds):.1f}% of a core)  rounds {pause}")
    if p > 0:
        print(f"menu / PAUSE: {m / p:.2f}")


if __name__ == "__main__":
    main()
