#include "tests/common/terminal_screen.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const int Rows = 25, Columns = 80;

struct Grid {
    std::vector<std::string> cells = std::vector<std::string>(Rows * Columns, " ");
};

struct Terminal {
    Grid main, alternate;
    bool on_alternate = false;
    int row = 0, column = 0;
    bool wrap_pending = false;  // after the last column, as xterm waits with the wrap
    bool line_drawing = false;
    std::string last;  // the last glyph written, for the repeat sequence
    TerminalScreen result;

    Grid& grid() { return on_alternate ? alternate : main; }

    void put(const std::string& glyph) {
        if (wrap_pending) {
            wrap_pending = false;
            column = 0;
            line_feed();
        }
        grid().cells[row * Columns + column] = glyph;
        last = glyph;
        if (column == Columns - 1) {
            wrap_pending = true;
        } else {
            ++column;
        }
    }
    void line_feed() {
        if (row < Rows - 1) {
            ++row;
            return;
        }
        std::vector<std::string>& cells = grid().cells;
        cells.erase(cells.begin(), cells.begin() + Columns);
        cells.insert(cells.end(), Columns, " ");
    }
    void erase(int from, int to) {  // cells [from, to) of the grid
        for (int i = from; i < to; ++i) grid().cells[i] = " ";
    }
    void move_to(int new_row, int new_column) {
        row = std::max(0, std::min(Rows - 1, new_row));
        column = std::max(0, std::min(Columns - 1, new_column));
        wrap_pending = false;
    }
};

std::vector<std::string> rows_of(const Grid& grid) {
    std::vector<std::string> rows;
    for (int r = 0; r < Rows; ++r) {
        std::string text;
        for (int c = 0; c < Columns; ++c) text += grid.cells[r * Columns + c];
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

// The glyph of a line-drawing character (ESC ( 0), or the character itself.
std::string line_drawing_glyph(char c) {
    switch (c) {
        case 'q': return "\u2500";
        case 'x': return "\u2502";
        case 'l': return "\u250C";
        case 'k': return "\u2510";
        case 'm': return "\u2514";
        case 'j': return "\u2518";
        case 't': return "\u251C";
        case 'u': return "\u2524";
        case 'v': return "\u2534";
        case 'w': return "\u252C";
        case 'n': return "\u253C";
        default: return std::string(1, c);
    }
}

std::vector<int> parameters_of(const std::string& text) {
    std::vector<int> numbers;
    size_t at = 0;
    for (;;) {
        size_t end = text.find(';', at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        numbers.push_back(part.empty() ? 0 : atoi(part.c_str()));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return numbers;
}

void control_sequence(Terminal& t, const std::string& private_marker, const std::string& text, char final) {
    std::vector<int> p = parameters_of(text);
    int first = p[0] == 0 ? 1 : p[0];
    if (!private_marker.empty()) {
        if (private_marker == "?" && (final == 'h' || final == 'l')) {
            for (int mode : p) {
                if (mode != 1049) continue;
                if (final == 'h' && !t.on_alternate) {
                    t.on_alternate = true;
                    t.alternate = Grid{};
                    ++t.result.AlternateEntered;
                } else if (final == 'l' && t.on_alternate) {
                    t.result.Alternate = rows_of(t.alternate);
                    t.on_alternate = false;
                    ++t.result.AlternateLeft;
                }
            }
            return;
        }
        if (private_marker == "?" && (final == 's' || final == 'r')) return;  // save and restore modes
        ADD_FAILURE() << "the screen model does not know CSI " << private_marker << text << final;
        return;
    }
    switch (final) {
        case 'H':
        case 'f':
            t.move_to(first - 1, (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1);
            return;
        case 'G': t.move_to(t.row, first - 1); return;
        case 'd': t.move_to(first - 1, t.column); return;
        case 'A': t.move_to(t.row - first, t.column); return;
        case 'B': t.move_to(t.row + first, t.column); return;
        case 'C': t.move_to(t.row, t.column + first); return;
        case 'D': t.move_to(t.row, t.column - first); return;
        case 'J': {
            int at = t.row * Columns + t.column;
            if (p[0] == 0) t.erase(at, Rows * Columns);
            else if (p[0] == 1) t.erase(0, at + 1);
            else t.erase(0, Rows * Columns);
            return;
        }
        case 'K': {
            int start = t.row * Columns;
            if (p[0] == 0) t.erase(start + t.column, start + Columns);
            else if (p[0] == 1) t.erase(start, start + t.column + 1);
            else t.erase(start, start + Columns);
            return;
        }
        case 'X': {
            int at = t.row * Columns + t.column;
            t.erase(at, std::min(at + first, (t.row + 1) * Columns));
            return;
        }
        case 'b':
            for (int i = 0; i < first; ++i) t.put(t.last);
            return;
        case 'm':  // attributes: the model keeps text only
        case 't':  // window operations (the title stack)
            return;
        default:
            ADD_FAILURE() << "the screen model does not know CSI " << text << final;
    }
}

}  // namespace

TerminalScreen terminal_screen(const std::string& output) {
    Terminal t;
    size_t at = 0;
    while (at < output.size()) {
        unsigned char c = static_cast<unsigned char>(output[at]);
        if (c == 0x1B) {
            if (at + 1 >= output.size()) break;
            char next = output[at + 1];
            if (next == '[') {
                size_t end = at + 2;
                std::string marker;
                while (end < output.size() && (output[end] == '?' || output[end] == '>' || output[end] == '='))
                    marker += output[end++];
                size_t digits = end;
                while (end < output.size() && ((output[end] >= '0' && output[end] <= '9') || output[end] == ';')) ++end;
                if (end >= output.size()) break;
                control_sequence(t, marker, output.substr(digits, end - digits), output[end]);
                at = end + 1;
            } else if (next == ']') {  // an operating system command, to BEL or ST
                size_t bel = output.find('\a', at), st = output.find("\x1b\\", at);
                size_t end = std::min(bel == std::string::npos ? output.size() : bel + 1,
                                      st == std::string::npos ? output.size() : st + 2);
                at = end;
            } else if (next == '(' && at + 2 < output.size()) {
                t.line_drawing = output[at + 2] == '0';
                at += 3;
            } else if (next == '=' || next == '>') {
                at += 2;  // the keypad's modes
            } else {
                ADD_FAILURE() << "the screen model does not know ESC " << next;
                at += 2;
            }
        } else if (c == '\r') {
            t.move_to(t.row, 0);
            ++at;
        } else if (c == '\n') {
            t.wrap_pending = false;
            t.line_feed();
            ++at;
        } else if (c == '\b') {
            t.move_to(t.row, t.column - 1);
            ++at;
        } else if (c == '\a') {
            ++at;
        } else if (c < 0x20 || c == 0x7F) {
            ADD_FAILURE() << "the screen model does not know control byte " << static_cast<int>(c);
            ++at;
        } else {
            size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            std::string glyph = output.substr(at, length);
            t.put(t.line_drawing && length == 1 ? line_drawing_glyph(glyph[0]) : glyph);
            at += length;
        }
    }
    t.result.Main = rows_of(t.main);
    if (t.on_alternate) t.result.Alternate = rows_of(t.alternate);
    return t.result;
}

std::vector<std::string> screen_rows(const std::vector<std::pair<int, std::string>>& rows) {
    std::vector<std::string> screen(Rows);
    for (const auto& [row, text] : rows) screen.at(static_cast<size_t>(row - 1)) = text;
    return screen;
}
