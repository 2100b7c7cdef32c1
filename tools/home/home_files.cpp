// The files of a new home.
#include "tools/home/home_files.h"

#include <string.h>

namespace {

int cell(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }

// Frame and text in light cyan on blue; labels in white, letters in yellow.
constexpr uint8_t FrameColour = 0x1B, LetterColour = 0x1E, LabelColour = 0x1F;
// The buttons stand out on backgrounds of their own.
constexpr uint8_t ShellColour = 0x2F, ExitColour = 0x4F, MessagesColour = 0x3F, PageColour = 0x5F;

void put(DesignedScreen& s, int row, int column, uint8_t colour, const char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        s.characters[cell(row, column + i)] = static_cast<uint8_t>(text[i]);
        s.attributes[cell(row, column + i)] = colour;
    }
}

void fill(DesignedScreen& s, int row, int first, int last, uint8_t colour) {
    for (int c = first; c <= last; ++c) s.attributes[cell(row, c)] = colour;
}

}  // namespace

DesignedScreen home_screen() {
    DesignedScreen s;
    memset(s.characters, ' ', sizeof s.characters);
    memset(s.attributes, FrameColour, sizeof s.attributes);
    // A double frame over rows 1 to 24, parted at column 40; row 25 is the
    // status line, which the menu paints, and stays blank on black.
    for (int c = 2; c <= 79; ++c) s.characters[cell(1, c)] = s.characters[cell(24, c)] = 0xCD;
    for (int r = 2; r <= 23; ++r) {
        s.characters[cell(r, 1)] = s.characters[cell(r, 80)] = 0xBA;
        s.characters[cell(r, 40)] = 0xB3;
    }
    s.characters[cell(1, 1)] = 0xC9;
    s.characters[cell(1, 80)] = 0xBB;
    s.characters[cell(24, 1)] = 0xC8;
    s.characters[cell(24, 80)] = 0xBC;
    s.characters[cell(1, 40)] = 0xD1;
    s.characters[cell(24, 40)] = 0xCF;
    put(s, 2, 31, LabelColour, "M E N U   K E S T A");
    // Entry a-j on rows 4, 6 ... 22 with its title in columns 9-38, k-q on
    // rows 4 ... 16 in columns 48-77: each letter two cells left of its title.
    for (int k = 0; k < 17; ++k) {
        bool left = k < 10;
        int row = 2 * (left ? k + 1 : k - 9) + 2;
        char letter[2] = {static_cast<char>('a' + k), '\0'};
        put(s, row, left ? 6 : 45, LetterColour, letter);
    }
    // The buttons, each labelled across its whole click region: row 19 shell
    // (41-61) and exit (62-79), row 21 messages (41-61) and page (62-79).
    fill(s, 19, 41, 61, ShellColour);
    put(s, 19, 43, ShellColour, "s  DOS shell");
    fill(s, 19, 62, 79, ExitColour);
    put(s, 19, 64, ExitColour, "x  Exit");
    fill(s, 21, 41, 61, MessagesColour);
    put(s, 21, 43, MessagesColour, "!  Messages");
    fill(s, 21, 62, 79, PageColour);
    put(s, 21, 64, PageColour, "\x11  PAGE  \x10");
    // Row 23 holds the clock (43-53) and the date (62-71); the hint stays left.
    put(s, 23, 3, FrameColour, "\x1b \x1a turn pages");
    for (int c = 1; c <= 80; ++c) s.attributes[cell(25, c)] = 0x07;
    return s;
}

const char HomePageSource[] =
    "# Page 1 of a new home. A directory of \".\" is the home folder.\n"
    "page = 1\n"
    "\n"
    "[a]\n"
    "title = Files here (q leaves)\n"
    "directory = .\n"
    "command = ls -l | less\n"
    "\n"
    "[b]\n"
    "title = Calendar\n"
    "directory = .\n"
    "command = show cal -3\n"
    "\n"
    "[c]\n"
    "title = Disk space\n"
    "directory = .\n"
    "command = show df -h\n"
    "\n"
    "[d]\n"
    "title = Processes (q leaves)\n"
    "directory = .\n"
    "command = top\n"
    "\n"
    "[e]\n"
    "title = Shell (exit returns)\n"
    "directory = .\n"
    "command = sh\n";

const char HomeMessages[] =
    "Welcome to your Menu Kesta home.\n"
    "\n"
    "Press a letter, a to q, or click a line to start an entry. The left and\n"
    "right arrow keys, or a click on PAGE (left button back, right button on),\n"
    "turn the pages, 1 to 999.\n"
    "\n"
    "  s   opens a shell; type EXIT to come back.\n"
    "  !   shows these messages.\n"
    "  x   leaves the menu.\n"
    "\n"
    "The function keys hand the page to TALVERN, which edits it:\n"
    "\n"
    "  F1  help            F2  edit an entry\n"
    "  F3  swap two        F4  clear an entry\n"
    "\n"
    "A saved page shows in the menu at once. An entry's directory of \".\" is\n"
    "this folder; C:\\ is the root of the machine.\n"
    "\n"
    "These messages live in the file MESSAGES.TXT of this folder: edit it to\n"
    "say what you like. Screen.VX is the background (kesta-vx decode and\n"
    "encode change it); the files 1, 2 ... are the pages (kesta-page).\n";

const char HomeShowScript[] =
    "#!/bin/sh\n"
    "# Runs a command and keeps its output on the screen until Enter: output that\n"
    "# fits on the terminal is shown as it is, longer output is paged with more.\n"
    "tmp=$(mktemp 2>/dev/null) || { tmp=${TMPDIR:-/tmp}/show.$$; : > \"$tmp\"; } || exit 1\n"
    "trap 'rm -f \"$tmp\"' EXIT\n"
    "trap 'exit 130' INT\n"
    "trap 'exit 143' HUP TERM\n"
    "\n"
    "\"$@\" > \"$tmp\" 2>&1\n"
    "status=$?\n"
    "\n"
    "# The terminal's size; 24 x 80 when it cannot be asked.\n"
    "size=$(stty size 2>/dev/null)\n"
    "rows=${size% *}\n"
    "columns=${size#* }\n"
    "case $rows in '' | *[!0-9]*) rows=$(tput lines 2>/dev/null) ;; esac\n"
    "case $columns in '' | *[!0-9]*) columns=$(tput cols 2>/dev/null) ;; esac\n"
    "case $rows in '' | *[!0-9]* | 0) rows=24 ;; esac\n"
    "case $columns in '' | *[!0-9]* | 0) columns=80 ;; esac\n"
    "\n"
    "# The prompt and the empty line before it take two rows.\n"
    "needed=$(fold -w \"$columns\" < \"$tmp\" | wc -l)\n"
    "if [ \"$needed\" -le $((rows - 2)) ]; then\n"
    "    cat \"$tmp\"\n"
    "else\n"
    "    more -e \"$tmp\"\n"
    "fi\n"
    "printf '\\nPress Enter to return to the menu '\n"
    "read -r answer\n"
    "exit $status\n";
