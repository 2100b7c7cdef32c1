// The terminal behind the PC console, over terminfo: the screen, its cells, the
// terminal's modes and the state it is given back in around children and at the end.
#include "platform/terminal/terminal_screen.h"

#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <term.h>
#include <unistd.h>

#include <string>

#include "codepage/shown_text.h"
#include "platform/terminal/cell_style.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/tty.h"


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

// The screen's parts of the record (terminal.h), by shorter names.
bool& meta_saved = terminal.Screen.MetaSaved;
bool& resize_pending = terminal.Screen.ResizePending;
bool& draw_every_cell = terminal.Screen.DrawEveryCell;
bool& xterm_modes = terminal.Screen.XtermModes;
CursorState& cursor_state = terminal.Screen.Cursor;
ScreenRenderer& renderer = terminal.Screen.Renderer;
TerminalOutput& output = terminal.Screen.Output;
const char*& enter_screen = terminal.Screen.Strings.EnterScreen;
const char*& exit_screen = terminal.Screen.Strings.ExitScreen;
const char*& enable_line_drawing = terminal.Screen.Strings.EnableLineDrawing;
const char*& hide_cursor = terminal.Screen.Strings.HideCursor;
const char*& show_cursor = terminal.Screen.Strings.ShowCursor;
const char*& bell_text = terminal.Screen.Strings.Bell;
const char*& keypad_off = terminal.Screen.Strings.KeypadOff;

// The give-back sequences, built into the device's record when the terminal's
// description is read: for good (restore_text), and while a child has the
// terminal (lend_text), which leaves the child's own modes to it.
char (&restore_text)[sizeof terminal.Tty.Restore] = terminal.Tty.Restore;
size_t& restore_length = terminal.Tty.RestoreLength;
char (&lend_text)[sizeof terminal.Tty.Lend] = terminal.Tty.Lend;
size_t& lend_length = terminal.Tty.LendLength;

// A string capability of the description setupterm read, by term.h's name for
// it: read straight from the entry, since a look-up by name builds tables on
// first use, and a failure there under a memory limit is not reported.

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
    if (terminal.Screen.HasMouse) append_restore(restore_text, restore_length, MouseOff);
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
    tty_write(output.Bytes, output.Length);
    output.Length = 0;
}

void set_started(bool started) {
    terminal.Screen.Started = started;
    tty_note_screen_up(started);
}

// The terminal's size, and where the 80 x 25 cells go on it.
void measure() {
    resize_pending = false;
    int height = 0, width = 0;
    tty_size(lines, columns, &height, &width);
    if (height <= 0 || width <= 0) {
        height = ScreenRows;
        width = ScreenColumns;
    }
    renderer.Rows = height;
    renderer.Columns = width;
    terminal.Screen.TooSmall = height < ScreenRows || width < ScreenColumns;
    renderer.OriginRow = terminal.Screen.TooSmall ? 0 : (height - ScreenRows) / 2;
    renderer.OriginColumn = terminal.Screen.TooSmall ? 0 : (width - ScreenColumns) / 2;
    terminal.Screen.OriginRow = static_cast<int16_t>(renderer.OriginRow);
    terminal.Screen.OriginColumn = static_cast<int16_t>(renderer.OriginColumn);
    terminal.Screen.RedrawAll = true;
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
    if (terminal.Screen.HasMouse) output_append(output, MouseOn);
    if (xterm_modes) append_meta_mode();
    cursor_state = CursorState::Unknown;
    renderer_forget(renderer);
}

// The screen a child starts on: cleared in the terminal's own colours, with
// whatever text the menu left for it (the shell's banner) in them too, and the
// cursor shown where the menu left it.
void draw_child_screen() {
    renderer_clear(renderer, output, false, 0);
    if (!terminal.Screen.TooSmall) {
        for (int i = 0; i < ScreenCells; ++i) {
            const uint8_t character = static_cast<uint8_t>(terminal.Screen.Cells[i] & 0xFF);
            if (character == 0x00 || character == 0x20 || character == 0xFF) continue;
            renderer_draw_plain(renderer, output, i / ScreenColumns, i % ScreenColumns, character);
        }
        renderer_end_line_drawing(renderer, output);
    }
    if (show_cursor != nullptr) output_append(output, show_cursor);
    cursor_state = CursorState::Shown;
    const int row = renderer.OriginRow + terminal.Screen.CursorRow;
    const int column = renderer.OriginColumn + terminal.Screen.CursorColumn;
    renderer_move(renderer, output, row < renderer.Rows ? row : renderer.Rows - 1,
                  column < renderer.Columns ? column : renderer.Columns - 1);
    flush_output();
    renderer_forget(renderer);
}

// Whether the program about to run gets the PC's screen as it is, as on a PC,
// where video memory and the cursor pass from one program to the next: so the
// menu starts the companion (the saver, the messages, a page edit), with its
// cursor hidden. A program started with the cursor shown (an entry, the shell)
// gets the screen in the terminal's own colours instead, as its terminal
// normally has it.
bool child_keeps_screen() { return (terminal.Screen.CursorShape & CursorHiddenBit) != 0; }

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
    tty_enter_raw_mode();
    set_started(true);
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
    const bool visible = (terminal.Screen.CursorShape & CursorHiddenBit) == 0 && !terminal.Screen.TooSmall;
    if (visible || hide_cursor == nullptr) {
        if (cursor_state != CursorState::Shown && show_cursor != nullptr) output_append(output, show_cursor);
        cursor_state = CursorState::Shown;
        int row = visible ? terminal.Screen.CursorRow : ScreenRows - 1;
        int column = visible ? terminal.Screen.CursorColumn : ScreenColumns - 1;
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

}  // namespace

void terminal_screen_open() {
    // The record is a static, zero from the start, and this runs once per
    // program: assigning it afresh would write every byte of the output buffer
    // (some 200 KB of resident memory for nothing).
    terminal.Screen.CursorShape = 0x0607;
    terminal.Screen.RedrawAll = true;
    for (uint16_t& cell : terminal.Screen.Cells) cell = BlankCell;
    setlocale(LC_ALL, "");
    terminal.Screen.Utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Only the terminal's description for now: the screen itself comes up at the
    // first update, so a program that ends before drawing leaves no trace.
    // TERM is quoted in the messages below with its control bytes escaped.
    const char* term = getenv("TERM");
    const std::string shown_name = escaped(term != nullptr ? term : "", terminal.Screen.Utf8);
    const char* name = shown_name.c_str();
    int error = 0;
    if (setupterm(nullptr, terminal.Tty.Out, &error) != 0) {
        if (error == 1) tty_fail("terminal type \"%s\" is a hard-copy terminal", name);
        if (error == -1) tty_fail("no terminfo database to describe terminal type \"%s\"", name);
        tty_fail("terminal type \"%s\" is not known to terminfo (or there was no memory to read it)", name);
    }
    TerminalCapabilities& caps = renderer.Caps;
    renderer_read_capabilities(caps);
    if (caps.CursorAddress == nullptr || caps.ClearScreen == nullptr)
        tty_fail("terminal type \"%s\" cannot %s", name,
             caps.CursorAddress == nullptr ? "move the cursor to a cell" : "clear the screen");
    // tparm sets its buffer up at the first expansion; failing then (no memory),
    // it would leave every later motion or colour out without a word. Expand
    // each parameterised string once now, at its longest.
    const char* parameterised[] = {caps.CursorAddress, caps.ColumnAddress, caps.CursorForward,
                                   caps.SetForeground, caps.SetBackground, caps.RepeatChar};
    for (const char* text : parameterised)
        if (text != nullptr && tiparm(text, 999, 999) == nullptr) tty_fail("out of memory");
    enter_screen = terminfo_string(enter_ca_mode);
    exit_screen = terminfo_string(exit_ca_mode);
    enable_line_drawing = terminfo_string(ena_acs);
    hide_cursor = terminfo_string(cursor_invisible);
    show_cursor = terminfo_string(cursor_normal);
    bell_text = terminfo_string(bell);
    keypad_off = terminfo_string(keypad_local);
    // Without a way back to plain attributes no colour or attribute can be undone.
    const int colour_count = max_colors;
    if (caps.ResetAttributes != nullptr && caps.SetForeground != nullptr && caps.SetBackground != nullptr)
        renderer.Colours.Colours = colour_count >= 16 ? 16 : (colour_count >= 8 ? 8 : 0);
    const bool can_reset = caps.ResetAttributes != nullptr;
    renderer.Colours.HasBlink = can_reset && caps.EnterBlink != nullptr;
    renderer.Colours.HasBold = can_reset && caps.EnterBold != nullptr;
    renderer.Colours.HasUnderline = can_reset && caps.EnterUnderline != nullptr;
    renderer.Colours.HasReverse = can_reset && caps.EnterReverse != nullptr;
    renderer.Utf8 = terminal.Screen.Utf8;
    const char* mouse = terminfo_string(key_mouse);
    terminal.Screen.HasMouse = mouse != nullptr && mouse[0] != 0;
    // A terminal that reports the mouse as xterm does understands xterm's private
    // modes (or ignores them); an older one might take them for something else.
    xterm_modes = terminal.Screen.HasMouse;
    const char* backspace = terminfo_string(key_backspace);
    terminal.Input.Decoder.BackspaceIsCtrlH = backspace != nullptr && strcmp(backspace, "\b") == 0;
    terminal.Input.Decoder.Utf8Input = terminal.Screen.Utf8;
    build_restore_text();
    renderer_forget(renderer);
}

void terminal_update() {
    if (!terminal.Screen.Started) start_screen();
    if (resize_pending) measure();
    if (terminal.Screen.TooSmall) {
        if (terminal.Screen.RedrawAll) draw_size_note();
        terminal.Screen.RedrawAll = false;
    } else {
        bool all = draw_every_cell;
        if (terminal.Screen.RedrawAll) {
            const uint8_t blank_attribute = static_cast<uint8_t>(BlankCell >> 8);
            all = !renderer_clear(renderer, output, true, blank_attribute);
            for (uint16_t& cell : terminal.Screen.Shown) cell = BlankCell;
        }
        renderer_draw(renderer, output, terminal.Screen.Cells, terminal.Screen.Shown, all);
        terminal.Screen.RedrawAll = false;
        draw_every_cell = false;
    }
    place_cursor();
    flush_output();
}

void terminal_clear_now(uint8_t attribute) {
    if (!terminal.Screen.Started || terminal.Screen.TooSmall || terminal.Screen.RedrawAll || resize_pending) return;
    const bool blank = renderer_clear(renderer, output, true, attribute);
    const uint16_t cleared = static_cast<uint16_t>(0x20 | (attribute << 8));
    for (uint16_t& cell : terminal.Screen.Shown) cell = cleared;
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
    if (!terminal.Screen.Started) return;
    input_hold_clicks();  // the rest of a double click must not reach the child
    if (terminal.Screen.HasMouse) output_append(output, MouseOff);
    if (xterm_modes) output_append(output, MetaRestore);
    append_child_modes_off(output);
    flush_output();
    tty_note_child_has_terminal(true);  // the modes are the child's from here on
    input_fence();  // still in raw mode, so that the answer is not held for a line
    if (child_keeps_screen()) leave_screen_to_child();
    else draw_child_screen();
    tty_restore_modes(false);
}

void terminal_after_child() {
    tty_note_child_has_terminal(false);
    if (!terminal.Screen.Started) return;
    tty_enter_raw_mode();
    // A child may have left the shared screen buffer, the modes, and the size.
    append_menu_modes();
    flush_output();
    resize_pending = true;
    terminal.Screen.RedrawAll = true;
}

void terminal_child_screen_again() {
    if (!terminal.Screen.Started) return;
    output_append(output, enter_screen);
    if (child_keeps_screen()) {
        // The stop showed the cursor and the user's screen meanwhile.
        cursor_state = CursorState::Unknown;
        terminal.Screen.RedrawAll = true;
        terminal_update();
        leave_screen_to_child();
    } else {
        draw_child_screen();
    }
}

void terminal_close() {
    if (terminal.Screen.Started) {
        terminal_update();
        input_hold_clicks();  // nor what runs after this program
        tty_write(restore_text, restore_length);
        input_fence();  // before the modes go back and the shell may read a report
        set_started(false);
    }
    // Nothing else was changed before the screen came up.
    tty_restore_modes(true);
}

void terminal_note_resize() { resize_pending = true; }
