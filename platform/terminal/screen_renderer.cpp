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

// Draws one glyph at the cursor (which must already be there) in style.
void put_glyph(ScreenRenderer& r, TerminalOutput& out, uint8_t character, CellStyle style) {
    if (style.Hidden) character = 0x20;
    char bytes[4];
    int length = 1;
    bool line_drawing = false;
    if (r.Utf8) {
        length = cp437_byte_to_utf8(character, bytes);
    } else {
        FallbackGlyph glyph = fallback_glyph(character);
        bytes[0] = glyph.Letter;
        if (glyph.LineDrawing) {
            char mapped = line_drawing_byte(r.Caps, glyph.Letter);
            line_drawing = mapped != 0;
            bytes[0] = line_drawing ? mapped : ascii_line(glyph.Letter);
        }
    }
    // Whatever the tables say, no control byte reaches the terminal as a glyph.
    if (length == 1 && (static_cast<uint8_t>(bytes[0]) < 0x20 || static_cast<uint8_t>(bytes[0]) >= 0x7F))
        bytes[0] = '?';
    // A blank's foreground, boldness and blinking cannot be seen: keep whatever is set.
    const bool blank = length == 1 && bytes[0] == ' ' && !line_drawing;
    if (blank && r.StyleKnown && !style.Underline && !style.Reverse && !r.Style.Underline &&
        !r.Style.Reverse && (style.Foreground < 0) == (r.Style.Foreground < 0)) {
        style.Foreground = r.Style.Foreground;
        style.Bold = r.Style.Bold;
        style.Blink = r.Style.Blink;
    }
    renderer_set_style(r, out, style);
    set_line_drawing(r, out, line_drawing);
    output_append_bytes(out, bytes, static_cast<size_t>(length));
}

// The cursor after a glyph written at column.
void advance(ScreenRenderer& r, int column) {
    if (column >= r.Columns - 1) {
        // In the last column the cursor either stays, waits to wrap or has wrapped.
        if (r.Caps.AutoMargins) r.CursorRow = r.CursorColumn = -1;
        else r.CursorColumn = column;
        return;
    }
    r.CursorColumn = column + 1;
}

}  // namespace

void renderer_forget(ScreenRenderer& r) {
    r.CursorRow = r.CursorColumn = -1;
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
    if (known && r.CursorRow == row && r.CursorColumn == column) return;
    // The candidates, each measured; the shortest wins.
    char best[64];
    size_t best_length = static_cast<size_t>(-1);
    auto consider = [&](const char* text) {
        size_t length = visible_length(text);
        if (text != nullptr && length < best_length && strlen(text) < sizeof best) {
            best_length = length;
            strcpy(best, text);
        }
    };
    consider(with_parameters(r.Caps.CursorAddress, row, column));
    if (known && r.CursorRow == row) {
        if (column == 0) consider(r.Caps.CarriageReturn);
        if (column == r.CursorColumn - 1) consider(r.Caps.CursorBack1);
        if (column > r.CursorColumn) consider(with_parameters(r.Caps.CursorForward, column - r.CursorColumn));
        consider(with_parameters(r.Caps.ColumnAddress, column));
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
    set_line_drawing(r, out, false);
    if (use_attribute) {
        CellStyle style = style_for_attribute(attribute, r.Colours);
        // Only the ground matters to a clear.
        style.Bold = style.Blink = style.Underline = false;
        renderer_set_style(r, out, style);
    } else {
        renderer_reset_style(r, out);
    }
    output_append(out, r.Caps.ClearScreen);
    r.CursorRow = r.CursorColumn = 0;
    // Without colours, or with a terminal that clears to its own ground, the
    // blanks are not the attribute's.
    if (!use_attribute || r.Style.Reverse) return false;
    return r.Style.Background < 0 || r.Caps.BackColourErase;
}

namespace {

void draw_at(ScreenRenderer& r, TerminalOutput& out, int row, int column, uint8_t character,
             const CellStyle& style) {
    const int terminal_row = r.OriginRow + row;
    const int terminal_column = r.OriginColumn + column;
    if (terminal_row >= r.Rows || terminal_column >= r.Columns) return;
    // The bottom-right cell of a terminal that wraps at once would scroll it.
    if (terminal_row == r.Rows - 1 && terminal_column == r.Columns - 1 && r.Caps.AutoMargins &&
        !r.Caps.EatNewlineGlitch)
        return;
    renderer_move(r, out, terminal_row, terminal_column);
    put_glyph(r, out, character, style);
    advance(r, terminal_column);
}

}  // namespace

void renderer_draw_cell(ScreenRenderer& r, TerminalOutput& out, int row, int column, uint16_t cell) {
    const uint8_t attribute = static_cast<uint8_t>(cell >> 8);
    draw_at(r, out, row, column, static_cast<uint8_t>(cell & 0xFF), style_for_attribute(attribute, r.Colours));
}

void renderer_draw_plain(ScreenRenderer& r, TerminalOutput& out, int row, int column, uint8_t character) {
    CellStyle plain{};
    plain.Foreground = plain.Background = -1;
    draw_at(r, out, row, column, character, plain);
}

void renderer_draw(ScreenRenderer& r, TerminalOutput& out, const uint16_t* cells, uint16_t* shown, bool all) {
    for (int i = 0; i < ScreenCells; ++i) {
        if (!all && cells[i] == shown[i]) continue;
        renderer_draw_cell(r, out, i / ScreenColumns, i % ScreenColumns, cells[i]);
        shown[i] = cells[i];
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
