// The terminal behind the PC console, on ncursesw: the screen, its cells and the modes around children.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/terminal_screen.h"

#include <curses.h>
#include <term.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "codepage/cp437.h"
#include "platform/terminal/cell_style.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/terminal_input.h"

TerminalScreen terminal;

namespace {

const char MouseOn[] = "\033[?1000h\033[?1006h";
const char MouseOff[] = "\033[?1006l\033[?1000l";

struct termios saved_modes;          // the terminal as the user had it
bool modes_saved = false;
TerminalColours colours;
SCREEN* curses_screen = nullptr;
TERMINAL* description = nullptr;     // the terminfo entry read before the screen came up
bool resize_pending = false;
int16_t pair_of[16][8];              // colour pair of each foreground and background, 0: none yet
int16_t next_pair = 1;

// The restore sequence, built while curses is up, written by the signal handlers.
char restore_text[256];
size_t restore_length = 0;


int append_restore(int c) {
    if (restore_length < sizeof restore_text) restore_text[restore_length++] = static_cast<char>(c);
    return c;
}

int emit_char(int c) {
    char byte = static_cast<char>(c);
    terminal_write(&byte, 1);
    return c;
}

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    return (value == nullptr || value == reinterpret_cast<const char*>(-1)) ? nullptr : value;
}

// A terminfo string straight to the terminal, padding applied.
void emit(const char* name) {
    if (const char* value = capability(name)) tputs(value, 1, emit_char);
}

void build_restore_text() {
    restore_length = 0;
    if (terminal.HasMouse)
        for (const char* p = MouseOff; *p; ++p) append_restore(*p);
    const char* names[] = {"sgr0", "cnorm", "rmcup"};
    for (const char* name : names)
        if (const char* value = capability(name)) tputs(value, 1, append_restore);
}

int16_t pair_for(int16_t foreground, int16_t background) {
    int16_t& pair = pair_of[foreground & 15][background & 7];
    if (pair != 0) return pair;
    if (next_pair < COLOR_PAIRS) {
        init_pair(next_pair, foreground, background);
        pair = next_pair++;
        return pair;
    }
    // Every pair is taken (an eight-colour terminal with a busy screen): share one
    // with the same ground.
    for (int f = 0; f < 16; ++f)
        if (pair_of[f][background & 7] != 0) return pair_of[f][background & 7];
    return 1;
}

// A cell whose glyph cannot be seen is drawn as a blank, so any pair with its
// ground will do: one that exists, or else one of a colour that can show on that
// ground. An eight-colour terminal's 63 pairs then hold the 56 combinations that
// show, whatever the screen uses.
int16_t pair_for_ground(int16_t background) {
    for (int f = 0; f < 16; ++f)
        if (pair_of[f][background & 7] != 0) return pair_of[f][background & 7];
    return pair_for(background == COLOR_WHITE ? COLOR_BLACK : COLOR_WHITE, background);
}

void draw_cell(int index) {
    const int row = index / ScreenColumns;
    const int column = index % ScreenColumns;
    if (row >= LINES || column >= COLS) return;  // a smaller terminal clips
    const uint8_t character = static_cast<uint8_t>(terminal.Cells[index] & 0xFF);
    const uint8_t attribute = static_cast<uint8_t>(terminal.Cells[index] >> 8);
    CellStyle style = style_for_attribute(attribute, colours);
    attr_t attributes = A_NORMAL;
    if (style.Bold) attributes |= A_BOLD;
    if (style.Blink) attributes |= A_BLINK;
    if (style.Underline) attributes |= A_UNDERLINE;
    if (style.Reverse) attributes |= A_REVERSE;
    int16_t pair = 0;
    if (style.Foreground >= 0) {
        pair = style.Hidden ? pair_for_ground(style.Background)
                            : pair_for(style.Foreground, style.Background);
    }
    if (terminal.Utf8) {
        wchar_t text[2] = {static_cast<wchar_t>(style.Hidden ? 0x20 : Cp437Glyphs[character]), 0};
        cchar_t cell;
        setcchar(&cell, text, attributes, pair, nullptr);
        mvwadd_wch(stdscr, row, column, &cell);
    } else {
        FallbackGlyph glyph = fallback_glyph(style.Hidden ? 0x20 : character);
        chtype shape = glyph.LineDrawing ? NCURSES_ACS(glyph.Letter) : static_cast<chtype>(glyph.Letter);
        mvwaddch(stdscr, row, column, shape | attributes | COLOR_PAIR(pair));
    }
}

void apply_resize() {
    resize_pending = false;
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    terminal.RedrawAll = true;
}

}  // namespace

void terminal_open() {
    memset(&terminal, 0, sizeof terminal);
    memset(&input, 0, sizeof input);
    terminal.CursorShape = 0x0607;
    terminal.RedrawAll = true;
    for (uint16_t& cell : terminal.Cells) cell = BlankCell;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        fputs("kesta: needs a terminal on standard input and output\n", stderr);
        exit(1);
    }
    setlocale(LC_ALL, "");
    terminal.Utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (tcgetattr(STDIN_FILENO, &saved_modes) == 0) modes_saved = true;
    // Only the terminal's description for now: the screen itself comes up at the
    // first update, so a program that ends before drawing leaves no trace.
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        const char* name = getenv("TERM");
        fprintf(stderr, "kesta: terminal type \"%s\" is not known to terminfo\n", name ? name : "");
        exit(1);
    }
    description = cur_term;
    signals_install();
    colours.HasBlink = capability("blink") != nullptr;
    colours.HasBold = capability("bold") != nullptr;
    colours.HasUnderline = capability("smul") != nullptr;
    colours.HasReverse = capability("rev") != nullptr;
    const char* mouse = capability("kmous");
    terminal.HasMouse = mouse != nullptr && mouse[0] != 0;
    const char* backspace = capability("kbs");
    input.Decoder.BackspaceIsCtrlH = backspace != nullptr && strcmp(backspace, "\b") == 0;
    input.Decoder.Utf8Input = terminal.Utf8;
    build_restore_text();
}

namespace {

// The menu's screen on the terminal: curses, raw mode, colours and mouse reporting.
bool start_screen() {
    curses_screen = newterm(nullptr, stdout, stdin);
    if (curses_screen == nullptr) return false;
    if (description != nullptr && description != cur_term) del_curterm(description);
    description = nullptr;
    raw();
    noecho();
    nonl();
    typeahead(-1);  // curses never reads the keyboard; input is ours
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    def_prog_mode();
    if (has_colors()) {
        start_color();
        // Pair 0 is the terminal's own colours: ncurses falls back to it at the end
        // of every update, and with the default pair that costs one short reset
        // rather than a reset and two colour changes each second.
        use_default_colors();
        colours.Colours = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
    }
    build_restore_text();
    terminal.Started = true;
    terminal.RedrawAll = true;
    if (terminal.HasMouse) terminal_write(MouseOn, sizeof MouseOn - 1);
    return true;
}

}  // namespace

void terminal_update() {
    if (!terminal.Started && !start_screen()) return;
    if (resize_pending) apply_resize();
    if (terminal.RedrawAll) {
        clearok(curscr, TRUE);
        werase(stdscr);
    }
    for (int i = 0; i < ScreenCells; ++i) {
        if (!terminal.RedrawAll && terminal.Cells[i] == terminal.Shown[i]) continue;
        draw_cell(i);
        terminal.Shown[i] = terminal.Cells[i];
    }
    terminal.RedrawAll = false;
    const bool visible = (terminal.CursorShape & 0x2000) == 0;
    int row = terminal.CursorRow < LINES ? terminal.CursorRow : LINES - 1;
    int column = terminal.CursorColumn < COLS ? terminal.CursorColumn : COLS - 1;
    // A hidden cursor stays wherever the last cell left it: moving it home after
    // every clock tick would only add bytes.
    leaveok(stdscr, visible ? FALSE : TRUE);
    if (visible) wmove(stdscr, row, column);
    curs_set(visible ? 1 : 0);
    wnoutrefresh(stdscr);
    doupdate();
}

void terminal_before_child() {
    terminal_update();
    if (!terminal.Started) return;
    if (terminal.HasMouse) terminal_write(MouseOff, sizeof MouseOff - 1);
    input_fence();  // still in raw mode, so that the answer is not held for a line
    emit("sgr0");
    reset_shell_mode();
}

void terminal_after_child() {
    if (!terminal.Started) return;
    reset_prog_mode();
    emit("smcup");  // a child may have left the shared screen buffer
    if (terminal.HasMouse) terminal_write(MouseOn, sizeof MouseOn - 1);
    // curses' idea of the cursor's visibility is stale too: force it next update.
    curs_set(1);
    curs_set(0);
    terminal.RedrawAll = true;
}

void terminal_resume() { terminal_after_child(); }

void terminal_close() {
    if (terminal.Started) {
        terminal_update();
        curs_set(1);
        if (terminal.HasMouse) terminal_write(MouseOff, sizeof MouseOff - 1);
        input_fence();  // before the modes go back and the shell may read a report
        endwin();
        terminal.Started = false;
        delscreen(curses_screen);
        curses_screen = nullptr;
    }
    // Nothing else was changed before the screen came up.
    if (modes_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
}

void terminal_note_resize() { resize_pending = true; }

void terminal_restore_from_signal() {
    if (modes_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    if (terminal.Started) terminal_write(restore_text, restore_length);
}

void terminal_write(const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}
