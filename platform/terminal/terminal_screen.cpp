// The terminal behind the PC console, over terminfo: the screen, its cells, the
// terminal's modes and the state it is given back in around children and at the end.
#include "platform/terminal/terminal_screen.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <new>
#include <string>

#include "codepage/shown_text.h"
#include "platform/host/child_process.h"
#include "platform/terminal/cell_style.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal_input.h"

TerminalScreen terminal;
const char* terminal_program_name = "kesta";

namespace {

// Bracketed paste while the menu runs: a paste arrives between ESC [ 200 ~ and
// ESC [ 201 ~, so that the keys decoder can tell it from typing.
const char PasteOn[] = "\033[?2004h";
// A terminal's own setting of xterm's alternate scroll mode (1007), saved when
// the menu's screen first comes up and given back with the other modes.
const char ScrollSave[] = "\033[?1007s";
// What the programs the menu starts commonly leave set, and every program
// expects off: cursor keys and keypad in application mode, bracketed paste,
// focus reports, the other mouse modes, and alternate scroll (its saved value).
// Before each program and on every way out, to terminals that speak xterm's
// private modes; others get terminfo's keypad_local alone.
const char ChildModesOff[] =
    "\033[?1l\033>"
    "\033[?2004l\033[?1004l"
    "\033[?9l\033[?1002l\033[?1003l\033[?1005l\033[?1015l"
    "\033[?1007r";

const char MouseOn[] = "\033[?1000h\033[?1006h";
const char MouseOff[] = "\033[?1006l\033[?1000l";
// xterm's "meta sends escape" (mode 1036), set while the menu runs and restored
// after, so that Alt and a letter arrives as Escape and the letter rather than
// as a byte with bit 7 set. The terminal's own value is saved once, when the
// screen first comes up: each later take of the terminal (after a child, after
// a continue) only sets it, since the menu's value may be in force then (a
// stop that gave nothing back) and would be saved in place of the user's.
const char MetaSave[] = "\033[?1036s";
const char MetaSet[] = "\033[?1036h";
const char MetaRestore[] = "\033[?1036r";
bool meta_saved = false;

struct termios saved_modes;          // the terminal as the user had it
bool modes_saved = false;
bool resize_pending = false;
bool draw_every_cell = false;        // the terminal was cleared to blanks unlike any cell
bool xterm_modes = false;            // the terminal speaks xterm's private modes
enum class CursorState { Unknown, Shown, Hidden } cursor_state = CursorState::Unknown;

ScreenRenderer renderer;
TerminalOutput output;

// Strings that are not the renderer's.
const char* enter_screen = nullptr;  // smcup
const char* exit_screen = nullptr;   // rmcup
const char* enable_line_drawing = nullptr;  // enacs
const char* hide_cursor = nullptr;   // civis
const char* show_cursor = nullptr;   // cnorm
const char* bell_text = nullptr;          // bel
const char* keypad_off = nullptr;    // rmkx

// The restore sequences, built when the terminal's description is read, written
// by the signal handlers: for good (restore_text), and while a child has the
// terminal (lend_text), which leaves the child's own modes to it.
char restore_text[512];
size_t restore_length = 0;
char lend_text[256];
size_t lend_length = 0;
volatile sig_atomic_t child_has_terminal = 0;  // between terminal_before_child and after

// A string capability of the description setupterm read, by term.h's name for
// it: read straight from the entry, since a look-up by name builds tables on
// first use, and a failure there under a memory limit is not reported.
const char* capability(const char* value) {
    return (value == nullptr || value == reinterpret_cast<const char*>(-1)) ? nullptr : value;
}

// A capability's text without its padding ($<5>), added to a fixed buffer.
template <size_t Size>
void append_restore(char (&buffer)[Size], size_t& length, const char* text) {
    if (text == nullptr) return;
    for (const char* p = text; *p && length < Size; ++p) {
        if (p[0] == '$' && p[1] == '<' && strchr(p, '>') != nullptr) {
            p = strchr(p, '>');
            continue;
        }
        buffer[length++] = *p;
    }
}

// The programs' modes back to normal (see ChildModesOff).
void append_child_modes_off(TerminalOutput& out) {
    if (xterm_modes) output_append(out, ChildModesOff);
    else if (keypad_off != nullptr) output_append(out, keypad_off);
}

void build_restore_text() {
    restore_length = lend_length = 0;
    if (terminal.HasMouse) append_restore(restore_text, restore_length, MouseOff);
    if (xterm_modes) append_restore(restore_text, restore_length, MetaRestore);
    lend_length = restore_length;
    memcpy(lend_text, restore_text, lend_length);
    if (xterm_modes) append_restore(restore_text, restore_length, ChildModesOff);
    else append_restore(restore_text, restore_length, keypad_off);
    const char* const ending[] = {renderer.Caps.ResetAttributes, show_cursor, exit_screen};
    for (const char* text : ending) {
        append_restore(restore_text, restore_length, text);
        append_restore(lend_text, lend_length, text);
    }
}

void flush_output() {
    terminal_write(output.Bytes, output.Length);
    output.Length = 0;
}

// Any failure to set the terminal up: the terminal back as it was, one line, status 1.
[[noreturn]] void fail(const char* format, ...) {
    if (terminal.Started) terminal_write(restore_text, restore_length);
    terminal.Started = false;
    if (modes_saved) set_terminal_modes(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    va_list arguments;
    va_start(arguments, format);
    char line[256];
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    fprintf(stderr, "%s: %s\n", terminal_program_name, line);
    exit(1);
}

// Keys as they are typed, each at once, with no echo and no signals from Ctrl-C.
void enter_raw_mode() {
    struct termios raw = saved_modes;
    raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK));
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (set_terminal_modes(STDIN_FILENO, TCSADRAIN, &raw) != 0)
        fail("cannot set the terminal's modes: %s", strerror(errno));
}

// The terminal's size, and where the 80 x 25 cells go on it.
void measure() {
    resize_pending = false;
    int height = 0, width = 0;
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        height = size.ws_row;
        width = size.ws_col;
    } else {
        height = lines;
        width = columns;
    }
    if (height <= 0 || width <= 0) {
        height = ScreenRows;
        width = ScreenColumns;
    }
    renderer.Rows = height;
    renderer.Columns = width;
    terminal.TooSmall = height < ScreenRows || width < ScreenColumns;
    renderer.OriginRow = terminal.TooSmall ? 0 : (height - ScreenRows) / 2;
    renderer.OriginColumn = terminal.TooSmall ? 0 : (width - ScreenColumns) / 2;
    terminal.OriginRow = static_cast<int16_t>(renderer.OriginRow);
    terminal.OriginColumn = static_cast<int16_t>(renderer.OriginColumn);
    terminal.RedrawAll = true;
}

void append_meta_mode() {
    if (!meta_saved) output_append(output, MetaSave);
    meta_saved = true;
    output_append(output, MetaSet);
}

// The menu's modes: the alternate screen, the line-drawing set, mouse reporting
// and Escape-prefixed Alt, and bracketed paste. The cursor follows at the update.
void append_menu_modes() {
    output_append(output, enter_screen);
    output_append(output, enable_line_drawing);
    if (xterm_modes) output_append(output, PasteOn);
    if (terminal.HasMouse) output_append(output, MouseOn);
    if (xterm_modes) append_meta_mode();
    cursor_state = CursorState::Unknown;
    renderer_forget(renderer);
}

// The screen a child starts on: cleared in the terminal's own colours, with
// whatever text the menu left for it (the shell's banner) in them too, and the
// cursor shown where the menu left it.
void draw_child_screen() {
    renderer_clear(renderer, output, false, 0);
    if (!terminal.TooSmall) {
        for (int i = 0; i < ScreenCells; ++i) {
            const uint8_t character = static_cast<uint8_t>(terminal.Cells[i] & 0xFF);
            if (character == 0x00 || character == 0x20 || character == 0xFF) continue;
            renderer_draw_plain(renderer, output, i / ScreenColumns, i % ScreenColumns, character);
        }
        renderer_end_line_drawing(renderer, output);
    }
    if (show_cursor != nullptr) output_append(output, show_cursor);
    cursor_state = CursorState::Shown;
    const int row = renderer.OriginRow + terminal.CursorRow;
    const int column = renderer.OriginColumn + terminal.CursorColumn;
    renderer_move(renderer, output, row < renderer.Rows ? row : renderer.Rows - 1,
                  column < renderer.Columns ? column : renderer.Columns - 1);
    flush_output();
    renderer_forget(renderer);
}

// The screen the companion starts on: the menu's cells in their colours and its
// cursor, as the last update left them. Only the attributes and the character
// set go back to plain, so that the child's own output does not start in the
// style of the last cell drawn.
void leave_screen_to_child() {
    renderer_reset_style(renderer, output);
    renderer_end_line_drawing(renderer, output);
    flush_output();
    renderer_forget(renderer);
}

void start_screen() {
    enter_raw_mode();
    terminal.Started = true;
    measure();
    if (xterm_modes) output_append(output, ScrollSave);
    append_menu_modes();
}

// "Menu Kesta needs ... this one is ..." in the middle of a terminal too small
// for the screen, in the terminal's own colours.
void draw_size_note() {
    char first[64], second[64];
    snprintf(first, sizeof first, "Menu Kesta needs a terminal of %d x %d;", ScreenColumns, ScreenRows);
    snprintf(second, sizeof second, "this one is %d x %d.", renderer.Columns, renderer.Rows);
    renderer_clear(renderer, output, false, 0);
    const int first_length = static_cast<int>(strlen(first));
    const int second_length = static_cast<int>(strlen(second));
    if (first_length + 1 + second_length <= renderer.Columns) {
        char line[128];
        snprintf(line, sizeof line, "%s %s", first, second);
        const int length = first_length + 1 + second_length;
        renderer_text(renderer, output, renderer.Rows / 2, (renderer.Columns - length) / 2, line, length);
    } else {
        const int row = renderer.Rows >= 2 ? renderer.Rows / 2 - 1 : 0;
        const int left = first_length < renderer.Columns ? (renderer.Columns - first_length) / 2 : 0;
        renderer_text(renderer, output, row, left, first, first_length);
        const int right = second_length < renderer.Columns ? (renderer.Columns - second_length) / 2 : 0;
        renderer_text(renderer, output, row + 1, right, second, second_length);
    }
}

// The cursor where the menu wants it: at its cell when it shows, hidden otherwise,
// or, where the terminal cannot hide it, parked on the status line's last cell,
// which no painter writes.
void place_cursor() {
    const bool visible = (terminal.CursorShape & 0x2000) == 0 && !terminal.TooSmall;
    if (visible || hide_cursor == nullptr) {
        if (cursor_state != CursorState::Shown && show_cursor != nullptr) output_append(output, show_cursor);
        cursor_state = CursorState::Shown;
        int row = visible ? terminal.CursorRow : ScreenRows - 1;
        int column = visible ? terminal.CursorColumn : ScreenColumns - 1;
        row += renderer.OriginRow;
        column += renderer.OriginColumn;
        if (row >= renderer.Rows) row = renderer.Rows - 1;
        if (column >= renderer.Columns) column = renderer.Columns - 1;
        renderer_move(renderer, output, row, column);
        return;
    }
    // A hidden cursor stays wherever the last cell left it.
    if (cursor_state != CursorState::Hidden) output_append(output, hide_cursor);
    cursor_state = CursorState::Hidden;
}

// The host's allocations (file names, arguments) have no way on without memory:
// from before main on, a failed one gives the terminal back and ends the menu.
void out_of_memory() { fail("out of memory"); }
const std::new_handler previous_new_handler = std::set_new_handler(out_of_memory);

}  // namespace

void terminal_open() {
    memset(&terminal, 0, sizeof terminal);
    memset(&input, 0, sizeof input);
    terminal.CursorShape = 0x0607;
    terminal.RedrawAll = true;
    for (uint16_t& cell : terminal.Cells) cell = BlankCell;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        fprintf(stderr, "%s: needs a terminal on standard input and output\n", terminal_program_name);
        exit(1);
    }
    setlocale(LC_ALL, "");
    terminal.Utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (get_terminal_modes(STDIN_FILENO, &saved_modes) != 0) fail("cannot read the terminal's modes: %s", strerror(errno));
    modes_saved = true;
    // Only the terminal's description for now: the screen itself comes up at the
    // first update, so a program that ends before drawing leaves no trace.
    // TERM is quoted in the messages below with its control bytes escaped.
    const char* term = getenv("TERM");
    const std::string shown_name = escaped(term != nullptr ? term : "", terminal.Utf8);
    const char* name = shown_name.c_str();
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) {
        if (error == 1) fail("terminal type \"%s\" is a hard-copy terminal", name);
        if (error == -1) fail("no terminfo database to describe terminal type \"%s\"", name);
        fail("terminal type \"%s\" is not known to terminfo (or there was no memory to read it)", name);
    }
    TerminalCapabilities& caps = renderer.Caps;
    caps.CursorAddress = capability(cursor_address);
    caps.ClearScreen = capability(clear_screen);
    if (caps.CursorAddress == nullptr || caps.ClearScreen == nullptr)
        fail("terminal type \"%s\" cannot %s", name,
             caps.CursorAddress == nullptr ? "move the cursor to a cell" : "clear the screen");
    caps.ColumnAddress = capability(column_address);
    caps.CursorForward = capability(parm_right_cursor);
    caps.CursorBack1 = capability(cursor_left);
    caps.CarriageReturn = capability(carriage_return);
    caps.ResetAttributes = capability(exit_attribute_mode);
    caps.SetForeground = capability(set_a_foreground);
    caps.SetBackground = capability(set_a_background);
    caps.EnterBold = capability(enter_bold_mode);
    caps.EnterBlink = capability(enter_blink_mode);
    caps.EnterUnderline = capability(enter_underline_mode);
    caps.EnterReverse = capability(enter_reverse_mode);
    caps.EnterLineDrawing = capability(enter_alt_charset_mode);
    caps.ExitLineDrawing = capability(exit_alt_charset_mode);
    caps.LineDrawingChars = capability(acs_chars);
    caps.AutoMargins = auto_right_margin;
    caps.EatNewlineGlitch = eat_newline_glitch;
    caps.BackColourErase = back_color_erase;
    // tparm sets its buffer up at the first expansion; failing then (no memory),
    // it would leave every later motion or colour out without a word. Expand
    // each parameterised string once now, at its longest.
    const char* parameterised[] = {caps.CursorAddress, caps.ColumnAddress, caps.CursorForward,
                                   caps.SetForeground, caps.SetBackground};
    for (const char* text : parameterised)
        if (text != nullptr && tiparm(text, 999, 999) == nullptr) fail("out of memory");
    enter_screen = capability(enter_ca_mode);
    exit_screen = capability(exit_ca_mode);
    enable_line_drawing = capability(ena_acs);
    hide_cursor = capability(cursor_invisible);
    show_cursor = capability(cursor_normal);
    bell_text = capability(bell);
    keypad_off = capability(keypad_local);
    // Without a way back to plain attributes no colour or attribute can be undone.
    const int colour_count = max_colors;
    if (caps.ResetAttributes != nullptr && caps.SetForeground != nullptr && caps.SetBackground != nullptr)
        renderer.Colours.Colours = colour_count >= 16 ? 16 : (colour_count >= 8 ? 8 : 0);
    const bool can_reset = caps.ResetAttributes != nullptr;
    renderer.Colours.HasBlink = can_reset && caps.EnterBlink != nullptr;
    renderer.Colours.HasBold = can_reset && caps.EnterBold != nullptr;
    renderer.Colours.HasUnderline = can_reset && caps.EnterUnderline != nullptr;
    renderer.Colours.HasReverse = can_reset && caps.EnterReverse != nullptr;
    renderer.Utf8 = terminal.Utf8;
    const char* mouse = capability(key_mouse);
    terminal.HasMouse = mouse != nullptr && mouse[0] != 0;
    // A terminal that reports the mouse as xterm does understands xterm's private
    // modes (or ignores them); an older one might take them for something else.
    xterm_modes = terminal.HasMouse;
    const char* backspace = capability(key_backspace);
    input.Decoder.BackspaceIsCtrlH = backspace != nullptr && strcmp(backspace, "\b") == 0;
    input.Decoder.Utf8Input = terminal.Utf8;
    signals_install();
    build_restore_text();
    renderer_forget(renderer);
}

void terminal_update() {
    if (!terminal.Started) start_screen();
    if (resize_pending) measure();
    if (terminal.TooSmall) {
        if (terminal.RedrawAll) draw_size_note();
        terminal.RedrawAll = false;
    } else {
        bool all = draw_every_cell;
        if (terminal.RedrawAll) {
            const uint8_t blank_attribute = static_cast<uint8_t>(BlankCell >> 8);
            all = !renderer_clear(renderer, output, true, blank_attribute);
            for (uint16_t& cell : terminal.Shown) cell = BlankCell;
        }
        renderer_draw(renderer, output, terminal.Cells, terminal.Shown, all);
        terminal.RedrawAll = false;
        draw_every_cell = false;
    }
    place_cursor();
    flush_output();
}

void terminal_clear_now(uint8_t attribute) {
    if (!terminal.Started || terminal.TooSmall || terminal.RedrawAll || resize_pending) return;
    const bool blank = renderer_clear(renderer, output, true, attribute);
    const uint16_t cleared = static_cast<uint16_t>(0x20 | (attribute << 8));
    for (uint16_t& cell : terminal.Shown) cell = cleared;
    draw_every_cell = !blank;
    place_cursor();
    flush_output();
}

void terminal_beep() {
    terminal_update();
    if (bell_text != nullptr) {
        output_append(output, bell_text);
        flush_output();
    }
}

void terminal_before_child() {
    terminal_update();
    if (!terminal.Started) return;
    input_hold_clicks();  // the rest of a double click must not reach the child
    if (terminal.HasMouse) output_append(output, MouseOff);
    if (xterm_modes) output_append(output, MetaRestore);
    append_child_modes_off(output);
    flush_output();
    child_has_terminal = 1;  // the modes are the child's from here on
    input_fence();  // still in raw mode, so that the answer is not held for a line
    if (terminal.ChildKeepsScreen) leave_screen_to_child();
    else draw_child_screen();
    if (modes_saved) set_terminal_modes(STDIN_FILENO, TCSADRAIN, &saved_modes);
}

void terminal_after_child() {
    child_has_terminal = 0;
    if (!terminal.Started) return;
    enter_raw_mode();
    // A child may have left the shared screen buffer, the modes, and the size.
    append_menu_modes();
    flush_output();
    resize_pending = true;
    terminal.RedrawAll = true;
}

void terminal_resume() {
    // Continued in the background, the menu leaves the terminal to the shell
    // and stops again until fg.
    wait_for_terminal();
    terminal_after_child();
}

void terminal_child_screen_again() {
    if (!terminal.Started) return;
    output_append(output, enter_screen);
    if (terminal.ChildKeepsScreen) {
        // The stop showed the cursor and the user's screen meanwhile.
        cursor_state = CursorState::Unknown;
        terminal.RedrawAll = true;
        terminal_update();
        leave_screen_to_child();
    } else {
        draw_child_screen();
    }
}

void terminal_close() {
    if (terminal.Started) {
        terminal_update();
        input_hold_clicks();  // nor what runs after this program
        terminal_write(restore_text, restore_length);
        input_fence();  // before the modes go back and the shell may read a report
        terminal.Started = false;
    }
    // Nothing else was changed before the screen came up.
    if (modes_saved) set_terminal_modes(STDIN_FILENO, TCSAFLUSH, &saved_modes);
}

void terminal_note_resize() { resize_pending = true; }

void terminal_restore_from_signal() {
    if (modes_saved) set_terminal_modes(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    if (!terminal.Started) return;
    if (child_has_terminal) terminal_write(lend_text, lend_length);
    else terminal_write(restore_text, restore_length);
}

void terminal_end_from_signal() {
    child_has_terminal = 0;
    terminal_restore_from_signal();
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
