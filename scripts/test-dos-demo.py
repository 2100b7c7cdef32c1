#!/usr/bin/env python3
"""The DOS demo home in a headless DOSBox, mounted as C: and started from C:\\.

    scripts/test-dos-demo.py BUILD

Two DOSBox runs on copies of BUILD/dos-demo-install, both with PATH emptied,
as on a DOS whose PATH leads to no programs (a boot floppy):

1. The menu: RECORD.COM (a DOS test helper) stands in for TALVERN.EXE, so F1
   hands the page over to it and it dumps the screen the menu painted. The
   dump must show every title of page 1 from demo/dos/pages/1.page in its
   place, "PAGE 1" and the home C:\\. SNAPTSR (another helper) copies the
   screen when SHOW.BAT's PAUSE asks for a key after entry "k" (SHOW TYPE
   MESSAGES.TXT): it must show the end of MESSAGES.TXT, which proves that an
   entry whose directory is "." runs in the home, through SHOW.BAT.
2. The commands: every command of the DOS pages that SHOW runs is one that
   every DOS command interpreter has built in (BUILT_IN), and DOSBox's shell
   runs each in the home without a PATH, its output redirected to a file; none
   may be refused ("Illegal command").

Before them, the dos-zip target is built and the zip read: it holds the home
under KESTA\, and its README.TXT and MESSAGES.TXT have DOS line ends, fit the
80-column screen and say what a DOS user needs (the 386, how to start the
menu, /mo, the keys, F1 to F4).

The menu opens "Screen.VX"; the folder holds SCREEN.VX only, so the menu
reaching its screen proves that DOSBox's drive finds it whatever the case.
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
failures = []

# Commands that the COMMAND.COM of MS-DOS, FreeDOS's FreeCOM and DOSBox's shell
# all have built in. MEM, MORE, ATTRIB and the like are programs of their own,
# which a DOS may lack or keep where its PATH does not lead; VOL, BREAK and
# VERIFY are missing from DOSBox's shell.
BUILT_IN = {"CD", "CHDIR", "CLS", "COPY", "DATE", "DEL", "DIR", "ECHO", "ERASE", "MD", "MKDIR",
            "PATH", "RD", "REN", "RENAME", "RMDIR", "SET", "TIME", "TYPE", "VER"}


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def read_page_source(path):
    """The entries of a page source: {letter: {field: value}}."""
    entries, letter = {}, None
    for line in path.read_text().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        m = re.fullmatch(r"\[([a-q])\]", line)
        if m:
            letter = m.group(1)
            entries[letter] = {}
        elif letter and "=" in line:
            key, value = line.split("=", 1)
            entries[letter][key.strip()] = value.strip()
    return entries


def dosbox(folder, commands, timeout=60):
    conf = folder / "dosbox.conf"
    conf.write_text(
        "[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\nmemsize=16\n"
        "[cpu]\ncore=auto\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
        "[autoexec]\n" f'mount c "{folder / "C"}"\nc:\n' + "\n".join(commands) + "\nexit\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    with open(folder / "dosbox.log", "wb") as log:
        result = subprocess.run(["timeout", str(timeout), "dosbox", "-conf", str(conf)],
                                cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT)
    check(result.returncode == 0, f"DOSBox ended with status {result.returncode} in {folder}")


def screen_rows(dump):
    check(len(dump) == 4000, f"screen dump of {len(dump)} bytes")
    return ["".join(chr(dump[(r * 80 + c) * 2] or 32) for c in range(80)) for r in range(25)]


def fresh_home(folder, home):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(home, folder / "C")


# What README.TXT must tell: the processor, starting the menu, /mo, each key.
README_SAYS = ["386", "KESTA /mo", "mount c", "a to q", "Right arrow", "Left arrow", "DOS shell",
               "EXIT", "MESSAGES.TXT", "leaves the menu", "F1 ", "F2 ", "F3 ", "F4 ", "TALVERN.EXE"]


def check_dos_text(name, data):
    """A text file for DOS: CR LF after every line, none wider than the screen."""
    check(data.endswith(b"\r\n"), f"{name} ends with CR LF")
    check(data.count(b"\n") == data.count(b"\r\n"), f"{name}: a line end without CR")
    check(data.count(b"\r") == data.count(b"\r\n"), f"{name}: a CR without LF")
    wide = [line for line in data.split(b"\r\n") if len(line) >= 80]
    check(not wide, f"{name}: lines of 80 characters or more: {wide[:2]}")


def check_zip(build, home):
    made = subprocess.run(["cmake", "--build", str(build), "--target", "dos-zip"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(made.returncode == 0, "the dos-zip target builds: " + made.stdout.decode(errors="replace")[-400:])
    zips = sorted(build.glob("kesta-dos-*.zip"))
    check(len(zips) == 1, f"one DOS zip in the build: {[z.name for z in zips]}")
    if len(zips) != 1:
        return
    with zipfile.ZipFile(zips[0]) as z:
        files = {n: z.read(n) for n in z.namelist() if not n.endswith("/")}
    print(zips[0].name + ":", " ".join(sorted(files)))
    expected = {"KESTA/" + p.name for p in home.iterdir()}
    check(set(files) == expected, f"the zip holds the DOS home: {sorted(set(files) ^ expected)}")
    for name in ("KESTA/README.TXT", "KESTA/MESSAGES.TXT", "KESTA/SHOW.BAT"):
        check(name in files, f"the zip holds {name}")
        if name in files:
            check_dos_text(name, files[name])
    readme = files.get("KESTA/README.TXT", b"").decode("ascii", errors="replace")
    for words in README_SAYS:
        check(words in readme, f"README.TXT says {words!r}")
    messages = files.get("KESTA/MESSAGES.TXT", b"").decode("ascii", errors="replace")
    for key in ("F1", "F2", "F3", "F4"):
        check(re.search(rf"\b{key}\b", messages), f"MESSAGES.TXT names {key}")


def main():
    build = Path(sys.argv[1]).resolve()
    home = build / "dos-demo-install"
    helpers = build / "tests" / "dos"
    runs = build / "demo-build" / "dos-runs"
    names = sorted(p.name for p in home.iterdir())
    print("DOS home:", " ".join(names))
    check("SCREEN.VX" in names and "Screen.VX" not in names, "the home holds SCREEN.VX alone")
    check(all(n == n.upper() for n in names), "every name is upper case")
    check_zip(build, home)

    page1 = read_page_source(SOURCE / "demo" / "dos" / "pages" / "1.page")
    check("k" in page1 and page1["k"]["command"] == "SHOW TYPE MESSAGES.TXT",
          "entry k of page 1 is SHOW TYPE MESSAGES.TXT")

    # 1. The menu, from C:\ with the folder mounted as C:.
    menu = runs / "menu"
    fresh_home(menu, home)
    for name, stand_in in (("RECORD.COM", "TALVERN.EXE"), ("RECORD.COM", "RECORD.COM"),
                           ("STUFFKEY.COM", "STUFFKEY.COM"), ("SNAPTSR.COM", "SNAPTSR.COM")):
        shutil.copyfile(helpers / name, menu / "C" / stand_in)
    dosbox(menu, ["SNAPTSR", "STUFFKEY /B UP F1 k SNAP SPACE x > C:\\STUFFKEY.TXT", "SET PATH=",
                  "CD \\", "KESTA", "C:\\RECORD.COM after", "C:\\SNAPTSR /W"])
    log = (menu / "C" / "RECORD.LOG").read_text(errors="replace").splitlines() \
        if (menu / "C" / "RECORD.LOG").exists() else []
    print("RECORD.LOG:", *log, sep="\n  ")
    check(len(log) == 2, f"two records (F1, after the menu), got {len(log)}")
    if len(log) == 2:
        check("TAIL=[ 1 59/writedata]" in log[0], "F1 hands page 1 to TALVERN.EXE")
        check("TAIL=[ after]" in log[1] and "DIR=C:\\ " in log[1], "the menu ended with x in C:\\")
    dump = menu / "C" / "SCR00.BIN"
    if dump.exists():
        rows = screen_rows(dump.read_bytes())
        print("The menu's screen:", *[r.rstrip() for r in rows], sep="\n  ")
        for letter, fields in sorted(page1.items()):
            k = ord(letter) - ord("a") + 1
            row, column = (2 * k + 2, 9) if k <= 10 else (2 * (k - 10) + 2, 48)
            title = fields["title"]
            shown = rows[row - 1][column - 1:column - 1 + len(title)]
            check(shown == title, f"entry {letter}: row {row} shows {shown!r}, not {title!r}")
        check(rows[24].startswith("C:\\ "), f"status line {rows[24][:10]!r} names the home C:\\")
        check(rows[24][69:76] == "PAGE 1 ", f"page label {rows[24][69:76]!r}")
    else:
        check(False, "TALVERN.EXE's stand-in dumped no screen")
    snap = menu / "C" / "SNAP1.BIN"
    if snap.exists():
        rows = [r.rstrip() for r in screen_rows(snap.read_bytes())]
        print("Entry k at its PAUSE:", *rows, sep="\n  ")
        last = (SOURCE / "demo" / "dos" / "MESSAGES.TXT").read_text().rstrip().splitlines()[-1]
        check(last in rows, f"entry k shows the end of MESSAGES.TXT ({last!r})")
        check(any("Press any key" in r for r in rows), "entry k waits in SHOW.BAT's PAUSE")
    else:
        check(False, "no screen was copied at entry k's PAUSE")

    # 2. Every command that SHOW runs on the DOS pages, in DOSBox's shell.
    commands = runs / "commands"
    fresh_home(commands, home)
    shutil.copyfile(helpers / "STUFFKEY.COM", commands / "C" / "STUFFKEY.COM")
    lines, outputs = ["STUFFKEY /B SPACE SPACE SPACE SPACE SPACE SPACE > C:\\STUFFKEY.TXT", "SET PATH="], []
    for page in sorted((SOURCE / "demo" / "dos" / "pages").glob("*.page")):
        for letter, fields in sorted(read_page_source(page).items()):
            if not fields["command"].upper().startswith("SHOW "):
                continue
            check(fields["directory"] == ".", f"{page.name} {letter}: directory is the home")
            word = fields["command"][5:].split()[0].upper()
            check(word in BUILT_IN, f"{page.name} {letter}: {word} is not built into every DOS")
            out = f"O{page.stem}{letter.upper()}.TXT"
            lines += ["CD \\", f"{fields['command'][5:]} > C:\\{out}"]
            outputs.append((out, fields["command"][5:]))
    dosbox(commands, lines)
    for out, command in outputs:
        path = commands / "C" / out
        text = path.read_text(errors="replace") if path.exists() else ""
        check(text.strip() != "", f"{command}: no output")
        check("Illegal command" not in text, f"{command}: {text.strip()}")
    print(f"{len(outputs)} commands run in DOSBox's shell")

    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("the DOS demo runs in DOSBox")
    return 0


if __name__ == "__main__":
    sys.exit(main())
