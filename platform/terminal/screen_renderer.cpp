// The menu's renderer: cells to terminfo strings, with a model of the terminal's
// cursor and attributes so that each change costs only the bytes it needs.
#include "platform/terminal/screen_renderer.h"

#include <string.h>
#include <term.h>

#include "codepage/cp437.h"

namespace {

bool same_style(const CellStyle& a, const CellStyle& b) {
    return a.Foreground == b.Foreground && a.Background == b.Background && a.Bold == b.Bold &&
           a.Blink == b.Blink && a.Underline == b.Underline && a.Reverse == b.Reverse;
}

// A parameterised string, or nullptr when the terminal has none.
const char* with_parameters(const char* text, int first, int second = 0) {
    if (text == nullptr) return nullptr;
    return tiparm(text, first, second);
}

// Padding ("$<5>") is for terminals slower than any that is left: it is never
// sent, and p is where the next byte to send stands.
const char* past_padding(const char* p) {
    while (p[0] == '$' && p[1] == '<') {
        const char* end = strchr(p, '>');
        if (end == nullptr) break;
        p = end + 1;
    }
    return p;
}

size_t visible_length(const char* text) {
    if (text == nullptr) return static_cast<size_t>(-1);
    size_t length = 0;
    for (const char* p = past_padding(text); *p; p = past_padding(p + 1)) ++length;
    return length;
}

// The terminal's byte for a line-drawing letter, 0 when its alternate set lacks it.
char line_drawing_byte(const TerminalCapabilities& caps, char letter) {
    if (caps.EnterLineDrawing == nullptr || caps.LineDrawingChars == nullptr) return 0;
    for (const char* p = caps.LineDrawingChars; p[0] && p[1]; p += 2)
        if (p[0] == letter) return (p[1] > 0x20 && p[1] < 0x7F) ? p[1] : 0;
    return 0;
}

// Lines and corners where the terminal has no line-drawing set.
char ascii_line(char letter) {
    switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    default: return '+';
    }
}

// Whether the reset string also leaves the alternate character set.
bool reset_ends_line_drawing(const TerminalCapabilities& caps) {
    if (caps.ResetAttributes == nullptr) return false;
    if (strchr(caps.ResetAttributes, '\017') != nullptr) return true;
    return caps.ExitLineDrawing != nullptr && caps.ExitLineDrawing[0] != 0 &&
           strstr(caps.ResetAttributes, caps.ExitLineDrawing) != nullptr;
}

void set_line_drawing(ScreenRenderer& r, TerminalOutput& out, bool on) {
    if (r.LineDrawingOn == on) return;
    output_append(out, on ? r.Caps.EnterLineDrawing : r.Caps.ExitLineDrawing);
    r.LineDrawingOn = on;
}

// What a cell shows: the bytes of its glyph and the style it needs. A blank
// (a space, byte 00h, a hidden glyph) shows only its background. Byte FFh
// stays the code page's no-break space, which a copy from the terminal keeps.
struct Look {
    char Bytes[4];
    int Length;
    bool LineDrawing;
    bool Blank;
    CellStyle Style;
};

Look look_of(const ScreenRenderer& r, uint8_t character, const CellStyle& style) {
    Look look{};
    look.Style = style;
    look.Style.Hidden = false;
    look.Length = 1;
    if (style.Hidden || character == 0x00) character = 0x20;
    if (r.Utf8) {
        look.Length = cp437_byte_to_utf8(character, look.Bytes);
    } else {
        FallbackGlyph glyph = fallback_glyph(character);
        look.Bytes[0] = glyph.Letter;
        if (glyph.LineDrawing) {
            char mapped = line_drawing_byte(r.Caps, glyph.Letter);
            look.LineDrawing = mapped != 0;
            look.Bytes[0] = look.LineDrawing ? mapped : ascii_line(glyph.Letter);
        }
    }
    // Whatever the tables say, no control byte reaches the terminal as a glyph.
    if (look.Length == 1 && (static_cast<uint8_t>(look.Bytes[0]) < 0x20 || static_cast<uint8_t>(look.Bytes[0]) >= 0x7F))
        look.Bytes[0] = '?';
    look.Blank = look.Length == 1 && look.Bytes[0] == ' ' && !look.LineDrawing;
    return look;
}

Look look_of_cell(const ScreenRenderer& r, uint16_t cell) {
    return look_of(r, static_cast<uint8_t>(cell & 0xFF), style_for_attribute(static_cast<uint8_t>(cell >> 8), r.Colours));
}

// Whether two looks show the same on the terminal. Underline and reverse video
// show on a blank too.
bool same_look(const Look& a, const Look& b) {
    if (a.Blank != b.Blank) return false;
    if (a.Blank)
        return a.Style.Background == b.Style.Background && a.Style.Reverse == b.Style.Reverse &&
               a.Style.Underline == b.Style.Underline && (a.Style.Foreground < 0) == (b.Style.Foreground < 0);
    return a.Length == b.Length && memcmp(a.Bytes, b.Bytes, static_cast<size_t>(a.Length)) == 0 &&
           a.LineDrawing == b.LineDrawing && same_style(a.Style, b.Style);
}

// The style a look is drawn with: a blank keeps the foreground, boldness and
// blinking that are set, since it cannot show them.
CellStyle style_to_draw(const ScreenRenderer& r, const Look& look) {
    CellStyle style = look.Style;
    if (look.Blank && r.StyleKnown && !style.Underline && !style.Reverse && !r.Style.Underline &&
        !r.Style.Reverse) {
        style.Foreground = r.Style.Foreground;
        style.Bold = r.Style.Bold;
        style.Blink = r.Style.Blink;
    }
    return style;
}

// Draws one look at the cursor (which must already be there).
void put_look(ScreenRenderer& r, TerminalOutput& out, const Look& look) {
    renderer_set_style(r, out, style_to_draw(r, look));
    set_line_drawing(r, out, look.LineDrawing);
    output_append_bytes(out, look.Bytes, static_cast<size_t>(look.Length));
}

// The cursor after a glyph written at column.
void advance(ScreenRenderer& r, int column) {
    if (column >= r.Columns - 1) {
        // In the last column the cursor either stays, waits to wrap or has wrapped:
        // no move can start from it, but on every terminal that wraps the next
        // glyph lands at the start of the next row.
        if (r.Caps.AutoMargins) {
            r.WrapRow = r.CursorRow >= 0 && r.CursorRow + 1 < r.Rows ? r.CursorRow + 1 : -1;
            r.CursorRow = r.CursorColumn = -1;
        } else {
            r.CursorColumn = column;
        }
        return;
    }
    r.CursorColumn = column + 1;
}

}  // namespace

void renderer_forget(ScreenRenderer& r) {
    r.CursorRow = r.CursorColumn = -1;
    r.WrapRow = -1;
    r.StyleKnown = false;
    // The alternate set is assumed on, so that the first plain glyph switches it off.
    r.LineDrawingOn = r.Caps.ExitLineDrawing != nullptr;
}

void output_append_bytes(TerminalOutput& out, const char* bytes, size_t length) {
    if (length > sizeof out.Bytes - out.Length) length = sizeof out.Bytes - out.Length;
    memcpy(out.Bytes + out.Length, bytes, length);
    out.Length += length;
}

void output_append(TerminalOutput& out, const char* text) {
    if (text == nullptr) return;
    for (const char* p = past_padding(text); *p; p = past_padding(p + 1))
        if (out.Length < sizeof out.Bytes) out.Bytes[out.Length++] = *p;
}

void renderer_move(ScreenRenderer& r, TerminalOutput& out, int row, int column) {
    const bool known = r.CursorRow >= 0 && r.CursorColumn >= 0;
    r.WrapRow = -1;
    if (known && r.CursorRow == row && r.CursorColumn == column) return;
    // The candidates, each measured; the shortest wins.
    char best[64];
    size_t best_length = static_cast<size_t>(-1);
    auto consider = [&](const char* first, const char* then = "", int times = 1, const char* last = "") {
        if (first == nullptr || then == nullptr || last == nullptr) return;
        char text[64];
        size_t used = 0;
        auto add = [&](const char* part) {
            const size_t length = strlen(part);
            if (used + length >= sizeof text) return false;
            memcpy(text + used, part, length);
            used += length;
            return true;
        };
        if (!add(first)) return;
        for (int i = 0; i < times; ++i)
            if (!add(then)) return;
        if (!add(last)) return;
        text[used] = 0;
        const size_t length = visible_length(text);
        if (length < best_length) {
            best_length = length;
            memcpy(best, text, used + 1);
        }
    };
    // tparm's result lives in one buffer: each expansion is copied before the next.
    auto expanded = [](char* into, const char* text, int first, int second = 0) -> const char* {
        const char* result = with_parameters(text, first, second);
        if (result == nullptr || strlen(result) >= 32) return nullptr;
        strcpy(into, result);
        return into;
    };
    char address[32], forward[32], absolute_column[32], from_start[32];
    consider(expanded(address, r.Caps.CursorAddress, row, column));
    const char* to_column = column > 0 ? expanded(from_start, r.Caps.CursorForward, column) : "";
    if (known && r.CursorRow == row) {
        if (column == 0) consider(r.Caps.CarriageReturn);
        if (column < r.CursorColumn && r.CursorColumn - column <= 8)
            consider("", r.Caps.CursorBack1, r.CursorColumn - column);
        if (column > r.CursorColumn) consider(expanded(forward, r.Caps.CursorForward, column - r.CursorColumn));
        consider(expanded(absolute_column, r.Caps.ColumnAddress, column));
        consider(r.Caps.CarriageReturn, "", 1, to_column);
    } else if (known && row > r.CursorRow && row - r.CursorRow <= 4) {
        // Down a few rows from its start: a carriage return first, so that the
        // line feed of cud1 lands in column 0 whether or not the terminal's
        // driver turns it into a carriage return and line feed.
        consider(r.Caps.CarriageReturn, r.Caps.CursorDown1, row - r.CursorRow, to_column);
    }
    if (best_length != static_cast<size_t>(-1)) output_append(out, best);
    r.CursorRow = row;
    r.CursorColumn = column;
}

void renderer_reset_style(ScreenRenderer& r, TerminalOutput& out) {
    output_append(out, r.Caps.ResetAttributes);
    if (reset_ends_line_drawing(r.Caps)) r.LineDrawingOn = false;
    r.StyleKnown = true;
    r.Style = CellStyle{};
    r.Style.Foreground = r.Style.Background = -1;
}

void renderer_set_style(ScreenRenderer& r, TerminalOutput& out, const CellStyle& style) {
    if (r.StyleKnown && same_style(r.Style, style)) return;
    const CellStyle& now = r.Style;
    // Attributes can only be switched off all at once, and so can colours.
    if (!r.StyleKnown || (now.Bold && !style.Bold) || (now.Blink && !style.Blink) ||
        (now.Underline && !style.Underline) || (now.Reverse && !style.Reverse) ||
        (now.Foreground >= 0 && style.Foreground < 0) || (now.Background >= 0 && style.Background < 0))
        renderer_reset_style(r, out);
    if (style.Foreground >= 0 && style.Foreground != r.Style.Foreground)
        output_append(out, with_parameters(r.Caps.SetForeground, style.Foreground));
    if (style.Background >= 0 && style.Background != r.Style.Background)
        output_append(out, with_parameters(r.Caps.SetBackground, style.Background));
    if (style.Bold && !r.Style.Bold) output_append(out, r.Caps.EnterBold);
    if (style.Blink && !r.Style.Blink) output_append(out, r.Caps.EnterBlink);
    if (style.Underline && !r.Style.Underline) output_append(out, r.Caps.EnterUnderline);
    if (style.Reverse && !r.Style.Reverse) output_append(out, r.Caps.EnterReverse);
    r.Style = style;
    r.Style.Hidden = false;
}

bool renderer_clear(ScreenRenderer& r, TerminalOutput& out, bool use_attribute, uint8_t attribute) {
    if (use_attribute) {
        CellStyle style = style_for_attribute(attribute, r.Colours);
        // Only the ground matters to a clear: the foreground stays as it is.
        style.Bold = style.Blink = style.Underline = false;
        style.Hidden = false;
        if (!r.StyleKnown) renderer_reset_style(r, out);
        style.Foreground = r.Style.Foreground;
        renderer_set_style(r, out, style);
    } else {
        renderer_reset_style(r, out);
    }
    // After the reset, which may have left the line-drawing set already.
    set_line_drawing(r, out, false);
    output_append(out, r.Caps.ClearScreen);
    r.CursorRow = r.CursorColumn = 0;
    r.WrapRow = -1;
    // Without colours, or with a terminal that clears to its own ground, the
    // blanks are not the attribute's.
    if (!use_attribute || r.Style.Reverse) return false;
    return r.Style.Background < 0 || r.Caps.BackColourErase;
}

namespace {

// The cell the terminal cannot be written at: the bottom-right one where
// writing it would scroll.
bool writable(const ScreenRenderer& r, int terminal_row, int terminal_column) {
    if (terminal_row >= r.Rows || terminal_column >= r.Columns) return false;
    return !(terminal_row == r.Rows - 1 && terminal_column == r.Columns - 1 && r.Caps.AutoMargins &&
             !r.Caps.EatNewlineGlitch);
}

// Gets the cursor to the terminal's row and column for a glyph: nothing when
// the last glyph wrapped there.
void move_for_glyph(ScreenRenderer& r, TerminalOutput& out, int row, int column) {
    if (r.WrapRow >= 0 && r.WrapRow == row && column == 0) {
        r.WrapRow = -1;
        r.CursorRow = row;
        r.CursorColumn = 0;
        return;
    }
    renderer_move(r, out, row, column);
}

void draw_look_at(ScreenRenderer& r, TerminalOutput& out, int row, int column, const Look& look) {
    const int terminal_row = r.OriginRow + row;
    const int terminal_column = r.OriginColumn + column;
    if (!writable(r, terminal_row, terminal_column)) return;
    move_for_glyph(r, out, terminal_row, terminal_column);
    put_look(r, out, look);
    advance(r, terminal_column);
}

// The part of rep after its character for count characters in all, when the
// terminal's rep is that character followed by a fixed string (so that a glyph
// of several UTF-8 bytes can stand in its place); nullptr otherwise.
const char* repeat_tail(const ScreenRenderer& r, int count, char* into, size_t size) {
    if (r.Caps.RepeatChar == nullptr) return nullptr;
    const char* first = tiparm(r.Caps.RepeatChar, 'A', count);
    if (first == nullptr || first[0] != 'A' || strlen(first) >= size) return nullptr;
    strcpy(into, first + 1);
    const char* second = tiparm(r.Caps.RepeatChar, 'B', count);
    if (second == nullptr || second[0] != 'B' || strcmp(second + 1, into) != 0) return nullptr;
    return into;
}

// Writes the looks of count cells of a screen row from column on, the cursor
// already at the first: a run of one look as one glyph and rep where that is
// shorter.
void write_run(ScreenRenderer& r, TerminalOutput& out, int row, int column, const Look* looks, int count) {
    const int terminal_row = r.OriginRow + row;
    for (int i = 0; i < count;) {
        int same = 1;
        while (i + same < count && same_look(looks[i], looks[i + same]) &&
               writable(r, terminal_row, r.OriginColumn + column + i + same))
            ++same;
        char tail[48];
        const char* repeat = same > 1 && !looks[i].LineDrawing ? repeat_tail(r, same, tail, sizeof tail) : nullptr;
        const int terminal_column = r.OriginColumn + column + i;
        if (!writable(r, terminal_row, terminal_column)) return;
        if (repeat != nullptr && visible_length(repeat) < static_cast<size_t>((same - 1) * looks[i].Length)) {
            put_look(r, out, looks[i]);
            output_append(out, repeat);
            advance(r, terminal_column + same - 1);
            i += same;
            continue;
        }
        draw_look_at(r, out, row, column + i, looks[i]);
        ++i;
    }
}

// A scratch buffer to measure what a choice would send.
TerminalOutput scratch;

size_t cost_of_run(const ScreenRenderer& r, int row, int column, const Look* looks, int count, bool move_first) {
    ScreenRenderer trial = r;
    scratch.Length = 0;
    if (move_first) move_for_glyph(trial, scratch, r.OriginRow + row, r.OriginColumn + column);
    write_run(trial, scratch, row, column, looks, count);
    return scratch.Length;
}

}  // namespace

void renderer_draw_cell(ScreenRenderer& r, TerminalOutput& out, int row, int column, uint16_t cell) {
    draw_look_at(r, out, row, column, look_of_cell(r, cell));
}

void renderer_draw_plain(ScreenRenderer& r, TerminalOutput& out, int row, int column, uint8_t character) {
    CellStyle plain{};
    plain.Foreground = plain.Background = -1;
    draw_look_at(r, out, row, column, look_of(r, character, plain));
}

void renderer_draw(ScreenRenderer& r, TerminalOutput& out, const uint16_t* cells, uint16_t* shown, bool all) {
    // A wrap still pending from the last update is not relied on: whatever was
    // written since (the cursor's modes) may have ended it.
    r.WrapRow = -1;
    for (int row = 0; row < ScreenRows; ++row) {
        Look looks[ScreenColumns];
        bool changed[ScreenColumns];
        const uint16_t* line = cells + row * ScreenColumns;
        uint16_t* was = shown + row * ScreenColumns;
        for (int column = 0; column < ScreenColumns; ++column) {
            looks[column] = look_of_cell(r, line[column]);
            changed[column] = all || (line[column] != was[column] && !same_look(looks[column], look_of_cell(r, was[column])));
            was[column] = line[column];
        }
        const int terminal_row = r.OriginRow + row;
        int column = 0;
        while (column < ScreenColumns) {
            if (!changed[column]) {
                ++column;
                continue;
            }
            // The changed cells from here, with gaps of unchanged ones too short
            // to be worth a move, go out as one run.
            int end = column + 1;
            for (int next = end; next < ScreenColumns; ++next) {
                if (!changed[next]) continue;
                if (next - end > 8) break;
                end = next + 1;
            }
            // Its first cell: by a move, or by writing the unchanged cells from
            // the cursor on when that is shorter.
            int start = column;
            const int cursor = r.CursorRow == terminal_row ? r.CursorColumn - r.OriginColumn : -1;
            if (cursor >= 0 && cursor < column && column - cursor <= 8) {
                bool can_fill = true;
                for (int c = cursor; c < column; ++c)
                    can_fill = can_fill && writable(r, terminal_row, r.OriginColumn + c);
                if (can_fill && cost_of_run(r, row, cursor, looks + cursor, end - cursor, false) <=
                                    cost_of_run(r, row, column, looks + column, end - column, true))
                    start = cursor;
            }
            // Each gap inside the run: written, or moved over when that is shorter.
            int from = start;
            move_for_glyph(r, out, terminal_row, r.OriginColumn + from);
            while (from < end) {
                int stop = from + 1;
                while (stop < end && changed[stop]) ++stop;
                write_run(r, out, row, from, looks + from, stop - from);
                int next = stop;
                while (next < end && !changed[next]) ++next;
                if (next >= end) break;
                // The gap stop..next: written as it is, or a move to next.
                const size_t fill = cost_of_run(r, row, stop, looks + stop, next - stop, false);
                ScreenRenderer trial = r;
                scratch.Length = 0;
                move_for_glyph(trial, scratch, terminal_row, r.OriginColumn + next);
                if (r.CursorRow == terminal_row && fill < scratch.Length)
                    write_run(r, out, row, stop, looks + stop, next - stop);
                else
                    move_for_glyph(r, out, terminal_row, r.OriginColumn + next);
                from = next;
            }
            column = end;
        }
    }
}

void renderer_end_line_drawing(ScreenRenderer& r, TerminalOutput& out) { set_line_drawing(r, out, false); }

void renderer_text(ScreenRenderer& r, TerminalOutput& out, int row, int column, const char* text, int length) {
    if (row < 0 || row >= r.Rows) return;
    set_line_drawing(r, out, false);
    for (int i = 0; i < length; ++i) {
        const int at = column + i;
        if (at < 0 || at >= r.Columns) continue;
        if (row == r.Rows - 1 && at == r.Columns - 1 && r.Caps.AutoMargins && !r.Caps.EatNewlineGlitch) continue;
        renderer_move(r, out, row, at);
        const char c = (text[i] >= 0x20 && text[i] < 0x7F) ? text[i] : '?';
        output_append_bytes(out, &c, 1);
        advance(r, at);
    }
}

const char* terminfo_string(const char* value) {
    return (value == nullptr || value == reinterpret_cast<const char*>(-1)) ? nullptr : value;
}

void renderer_read_capabilities(TerminalCapabilities& caps) {
    caps.CursorAddress = terminfo_string(cursor_address);
    caps.ClearScreen = terminfo_string(clear_screen);
    caps.ColumnAddress = terminfo_string(column_address);
    caps.CursorForward = terminfo_string(parm_right_cursor);
    caps.CursorBack1 = terminfo_string(cursor_left);
    caps.CarriageReturn = terminfo_string(carriage_return);
    caps.CursorDown1 = terminfo_string(cursor_down);
    caps.RepeatChar = terminfo_string(repeat_char);
    caps.ResetAttributes = terminfo_string(exit_attribute_mode);
    caps.SetForeground = terminfo_string(set_a_foreground);
    caps.SetBackground = terminfo_string(set_a_background);
    caps.EnterBold = terminfo_string(enter_bold_mode);
    caps.EnterBlink = terminfo_string(enter_blink_mode);
    caps.EnterUnderline = terminfo_string(enter_underline_mode);
    caps.EnterReverse = terminfo_string(enter_reverse_mode);
    caps.EnterLineDrawing = terminfo_string(enter_alt_charset_mode);
    caps.ExitLineDrawing = terminfo_string(exit_alt_charset_mode);
    caps.LineDrawingChars = terminfo_string(acs_chars);
    caps.AutoMargins = auto_right_margin;
    caps.EatNewlineGlitch = eat_newline_glitch;
    caps.BackColourErase = back_color_erase;
}
