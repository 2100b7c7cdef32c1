// The terminal behind the PC console, on ncursesw: cell updates, input, waiting, and terminal modes.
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

TerminalScreen terminal;
volatile sig_atomic_t terminal_child = 0;

namespace {

const int EscapeWaitMs = 40;  // ESC alone or ESC and a key: told apart by this pause
const char MouseOn[] = "\033[?1000h\033[?1006h";
const char MouseOff[] = "\033[?1006l\033[?1000l";

struct termios saved_modes;          // the terminal as the user had it
bool modes_saved = false;
TerminalColours colours;
SCREEN* curses_screen = nullptr;
TERMINAL* description = nullptr;     // the terminfo entry read before the screen came up
int wake_pipe[2] = {-1, -1};         // signal handlers write a byte here
volatile sig_atomic_t resize_pending = 0;
int16_t pair_of[16][8];              // colour pair of each foreground and background, 0: none yet
int16_t next_pair = 1;

// The restore sequence, built while curses is up, written by the signal handlers.
char restore_text[256];
size_t restore_length = 0;

int64_t now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void write_all(const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

int append_restore(int c) {
    if (restore_length < sizeof restore_text) restore_text[restore_length++] = static_cast<char>(c);
    return c;
}

int emit_char(int c) {
    char byte = static_cast<char>(c);
    write_all(&byte, 1);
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

// The running child gets a hangup or a termination as the menu did (any other
// fatal signal as a termination), two seconds to end, and then a kill; it is
// reaped before the terminal is given back.
void end_child(int number) {
    const pid_t child = static_cast<pid_t>(terminal_child);
    if (child <= 0) return;
    kill(child, number == SIGHUP ? SIGHUP : SIGTERM);
    for (int tries = 0; tries < 200; ++tries) {
        if (waitpid(child, nullptr, WNOHANG) != 0) return;  // ended, or already reaped
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Signal handlers: restore the terminal with async-signal-safe calls, then let
// the signal take its ordinary course.
void fatal_signal(int number) {
    end_child(number);
    if (modes_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    if (terminal.Started) write_all(restore_text, restore_length);
    signal(number, SIG_DFL);
    raise(number);
}

void resize_signal(int) {
    int saved_errno = errno;
    resize_pending = 1;
    if (wake_pipe[1] >= 0) {
        char byte = 'w';
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void install_handlers() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = fatal_signal;
    const int fatal[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    for (int number : fatal) sigaction(number, &action, nullptr);
    action.sa_handler = resize_signal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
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
    const int row = index / 80;
    const int column = index % 80;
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
    resize_pending = 0;
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    terminal.RedrawAll = true;
}

void drain_wake_pipe() {
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void queue_key(uint8_t character, uint8_t scan) {
    if (terminal.KeyCount >= KeyQueueSize) return;
    terminal.Keys[terminal.KeyCount++] = QueuedKey{character, scan};
}

void take_mouse(const InputEvent& event) {
    // The pointer lives on the 80 x 25 screen: events beyond it are not the PC's.
    if (event.Column < 1 || event.Column > 80 || event.Row < 1 || event.Row > 25) return;
    terminal.MouseColumn = event.Column;
    terminal.MouseRow = event.Row;
    if (event.Action == MouseAction::LeftPress && terminal.LeftPresses < 0x7FFF) ++terminal.LeftPresses;
    if (event.Action == MouseAction::RightPress && terminal.RightPresses < 0x7FFF) ++terminal.RightPresses;
}

// The terminal went away: give back what can be given and end like a hangup.
[[noreturn]] void lost_terminal() {
    terminal_close();
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    _exit(1);
}

void decode_buffer() {
    const bool settled = now_ms() - terminal.InputArrived >= EscapeWaitMs;
    while (terminal.InputCount > 0 && terminal.KeyCount < KeyQueueSize) {
        DecodeResult r = decode_input(terminal.Input, terminal.InputCount, settled, terminal.Decoder);
        if (r.Status == DecodeStatus::NeedMore) break;
        if (r.Status == DecodeStatus::Ok) {
            if (r.Event.IsMouse) {
                if (terminal.HasMouse) take_mouse(r.Event);
            } else {
                queue_key(r.Event.Character, r.Event.Scan);
            }
        }
        memmove(terminal.Input, terminal.Input + r.Consumed,
                static_cast<size_t>(terminal.InputCount - r.Consumed));
        terminal.InputCount -= r.Consumed;
    }
}

bool input_waiting() {
    return terminal.KeyCount > 0 || terminal.LeftPresses > 0 || terminal.RightPresses > 0;
}

}  // namespace

void terminal_open() {
    memset(&terminal, 0, sizeof terminal);
    terminal.CursorShape = 0x0607;
    terminal.RedrawAll = true;
    terminal.LastSecond = -1;
    for (uint16_t& cell : terminal.Cells) cell = 0x0720;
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
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    install_handlers();
    colours.HasBlink = capability("blink") != nullptr;
    colours.HasBold = capability("bold") != nullptr;
    colours.HasUnderline = capability("smul") != nullptr;
    colours.HasReverse = capability("rev") != nullptr;
    const char* mouse = capability("kmous");
    terminal.HasMouse = mouse != nullptr && mouse[0] != 0;
    const char* backspace = capability("kbs");
    terminal.Decoder.BackspaceIsCtrlH = backspace != nullptr && strcmp(backspace, "\b") == 0;
    terminal.Decoder.Utf8Input = terminal.Utf8;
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
    if (terminal.HasMouse) write_all(MouseOn, sizeof MouseOn - 1);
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
    for (int i = 0; i < 2000; ++i) {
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

// Reads the terminal a byte at a time, and only until one key or click has come:
// like the PC's keyboard buffer, whatever the user typed ahead stays with the
// terminal, so a program the menu starts next receives it instead of the menu.
void terminal_poll_input() {
    if (!terminal.Started) terminal_update();
    decode_buffer();
    while (!input_waiting() && terminal.InputCount < InputBufferSize) {
        struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&fd, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            if (!(fd.revents & POLLIN)) lost_terminal();
        }
        ssize_t n = read(STDIN_FILENO, terminal.Input + terminal.InputCount, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) lost_terminal();
        terminal.InputCount += static_cast<int>(n);
        terminal.InputArrived = now_ms();
        decode_buffer();
    }
}

void terminal_wait_for_tick() {
    terminal_update();
    for (;;) {
        terminal_poll_input();
        if (input_waiting()) return;
        struct timeval wall;
        gettimeofday(&wall, nullptr);
        if (terminal.LastSecond < 0 || localtime(&wall.tv_sec)->tm_sec != terminal.LastSecond) return;
        int timeout = 1000 - static_cast<int>(wall.tv_usec / 1000);
        if (terminal.InputCount > 0) {  // half a sequence: settle it when the pause is over
            int settle = static_cast<int>(terminal.InputArrived + EscapeWaitMs - now_ms());
            if (settle < timeout) timeout = settle < 0 ? 0 : settle;
        }
        struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        int ready = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, timeout);
        if (ready > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
        if (resize_pending) terminal_update();
    }
}

void terminal_before_child() {
    terminal_update();
    if (!terminal.Started) return;
    if (terminal.HasMouse) write_all(MouseOff, sizeof MouseOff - 1);
    emit("sgr0");
    reset_shell_mode();
}

void terminal_after_child() {
    if (!terminal.Started) return;
    reset_prog_mode();
    emit("smcup");  // a child may have left the shared screen buffer
    if (terminal.HasMouse) write_all(MouseOn, sizeof MouseOn - 1);
    // curses' idea of the cursor's visibility is stale too: force it next update.
    curs_set(1);
    curs_set(0);
    terminal.RedrawAll = true;
}

void terminal_close() {
    if (terminal.Started) {
        terminal_update();
        curs_set(1);
        endwin();
        if (terminal.HasMouse) write_all(MouseOff, sizeof MouseOff - 1);
        terminal.Started = false;
        delscreen(curses_screen);
        curses_screen = nullptr;
    }
    // Nothing else was changed before the screen came up.
    if (modes_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
}
