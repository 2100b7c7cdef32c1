// The companion's curses session: set-up, restoration on every exit, input and glyphs.
#include "companion/terminal_ui.h"

#include <curses.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include "codepage/cp437.h"
#include "tools/common/text437.h"

namespace {

bool g_open = false;
bool g_mono = false;
volatile sig_atomic_t g_stop = 0;  // the stop signal that arrived, 0: none

// What a crash needs to put the terminal back, prepared while the screen is up:
// a signal handler may not call curses, only write() and tcsetattr().
int g_terminal_fd = -1;
struct termios g_saved_modes;
bool g_modes_saved = false;
char g_restore_text[256];
size_t g_restore_length = 0;
volatile sig_atomic_t g_restore_ready = 0;

void on_stop_signal(int sig) { g_stop = sig; }

int append_restore(int c) {
    if (g_restore_length < sizeof g_restore_text) g_restore_text[g_restore_length++] = static_cast<char>(c);
    return c;
}

void append_restore(const char* text) {
    for (; *text; ++text) append_restore(*text);
}

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    return (value == nullptr || value == reinterpret_cast<const char*>(-1)) ? nullptr : value;
}

// Mouse reporting off (when curses turned it on), keypad mode off, plain
// attributes, the cursor shown and the user's own screen back.
void build_restore_text(bool mouse_on) {
    g_restore_length = 0;
    if (mouse_on) {
        // curses switches reporting on through XM where the terminal has it.
        const char* xm = capability("XM");
        if (xm != nullptr) tputs(tiparm(xm, 0), 1, append_restore);
        append_restore("\033[?1006l\033[?1000l");
    }
    for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"})
        if (const char* value = capability(name)) tputs(value, 1, append_restore);
}

// A crash still leaves the terminal usable: put it back with what was prepared,
// then die of the signal as before.
void on_fatal_signal(int sig) {
    if (g_restore_ready) {
        if (g_modes_saved) tcsetattr(g_terminal_fd, TCSAFLUSH, &g_saved_modes);
        const char* text = g_restore_text;
        size_t left = g_restore_length;
        while (left > 0) {
            ssize_t n = write(g_terminal_fd, text, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text += n;
            left -= static_cast<size_t>(n);
        }
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void at_exit() { close_terminal(); }

attr_t ink_attributes(Ink ink) {
    if (g_mono) {
        switch (ink) {
            case Ink::Title: return A_REVERSE;
            case Ink::Field: return A_UNDERLINE;
            case Ink::Warning:
            case Ink::Saver: return A_BOLD;
            default: return A_NORMAL;
        }
    }
    switch (ink) {
        case Ink::Title: return COLOR_PAIR(1) | A_BOLD;
        case Ink::Field: return COLOR_PAIR(2) | A_BOLD;
        case Ink::Hint: return COLOR_PAIR(3);
        case Ink::Warning: return COLOR_PAIR(4) | A_BOLD;
        case Ink::Saver: return COLOR_PAIR(5) | A_BOLD;
        default: return A_NORMAL;
    }
}

}  // namespace

void open_terminal(bool mono) {
    g_mono = mono;
    struct sigaction stop = {};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &stop, nullptr);
    struct sigaction fatal = {};
    fatal.sa_handler = on_fatal_signal;
    sigemptyset(&fatal.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL}) sigaction(sig, &fatal, nullptr);
    atexit(at_exit);

    // curses drives the terminal through standard output.
    g_terminal_fd = fileno(stdout);
    g_modes_saved = tcgetattr(g_terminal_fd, &g_saved_modes) == 0;
    set_escdelay(25);
    initscr();
    g_open = true;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    curs_set(0);
    mouseinterval(0);
    const bool mouse_on = mousemask(BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED, nullptr) != 0;
    build_restore_text(mouse_on);
    g_restore_ready = 1;
    if (!mono && has_colors()) {
        start_color();
        init_pair(1, COLOR_WHITE, COLOR_BLUE);
        init_pair(2, COLOR_YELLOW, COLOR_BLACK);
        init_pair(3, COLOR_CYAN, COLOR_BLACK);
        init_pair(4, COLOR_RED, COLOR_BLACK);
        init_pair(5, COLOR_GREEN, COLOR_BLACK);
    } else {
        g_mono = true;
    }
    bkgd(' ' | A_NORMAL);
    erase();
}

void close_terminal() {
    if (!g_open) return;
    g_open = false;
    g_restore_ready = 0;
    curs_set(1);
    erase();
    refresh();
    endwin();
}

bool stop_requested() { return g_stop != 0; }

void pass_on_stop_signal() {
    const int sig = g_stop;
    if (sig == 0) return;
    signal(sig, SIG_DFL);
    raise(sig);
}

InputEvent read_input(int timeout_ms) {
    InputEvent event;
    // Wait in short slices so that a stop signal ends the wait soon.
    int waited = 0;
    for (;;) {
        if (g_stop) return event;
        int slice = timeout_ms < 0 ? 100 : (timeout_ms - waited < 100 ? timeout_ms - waited : 100);
        if (timeout_ms >= 0 && slice <= 0) return event;
        timeout(slice);
        wint_t ch = 0;
        int got = get_wch(&ch);
        waited += slice;
        if (got == ERR) continue;
        if (got == KEY_CODE_YES && ch == KEY_MOUSE) {
            MEVENT mouse;
            if (getmouse(&mouse) != OK) continue;
            event.kind = InputEvent::Click;
            event.row = mouse.y;
            event.column = mouse.x;
            return event;
        }
        if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
            event.kind = InputEvent::Resize;
            return event;
        }
        event.kind = InputEvent::Key;
        event.key = static_cast<int>(ch);
        event.function = got == KEY_CODE_YES;
        return event;
    }
}

void put_bytes(int row, int column, const uint8_t* bytes, size_t count, Ink ink) {
    attr_t attributes = ink_attributes(ink);
    for (size_t i = 0; i < count; ++i) {
        wchar_t glyph[2] = {static_cast<wchar_t>(Cp437Glyphs[bytes[i]]), L'\0'};
        cchar_t cell;
        setcchar(&cell, glyph, attributes, PAIR_NUMBER(attributes), nullptr);
        mvadd_wch(row, column + static_cast<int>(i), &cell);
    }
}

void put_text(int row, int column, const std::string& text, Ink ink) {
    // Our own texts hold only glyphs of code page 437; going through the same
    // conversion keeps even a stray control out of the terminal.
    std::string bytes, error;
    if (!utf8_to_cp437(text, bytes, error)) bytes = "?";
    put_bytes(row, column, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ink);
}

void fill_row(int row, Ink ink) {
    std::string blanks(static_cast<size_t>(screen_columns()), ' ');
    put_bytes(row, 0, reinterpret_cast<const uint8_t*>(blanks.data()), blanks.size(), ink);
}

int screen_rows() { return LINES; }
int screen_columns() { return COLS; }

bool is_enter(const InputEvent& e) {
    return e.kind == InputEvent::Key &&
           ((!e.function && (e.key == '\r' || e.key == '\n')) || (e.function && e.key == KEY_ENTER));
}

bool is_escape(const InputEvent& e) {
    return e.kind == InputEvent::Key && !e.function && e.key == KeyEscape;
}
