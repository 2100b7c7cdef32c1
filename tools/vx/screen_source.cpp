// The readable screen source (three layers of 25 x 80 cells) and the canonical
// run-length encoder; the preview that shows a screen is in preview.cpp.
#include "tools/vx/screen_source.h"

#include <stdio.h>

#include "codepage/cp437_text.h"
#include "tools/common/source_lines.h"

namespace {

constexpr uint8_t Escape = 0xFF;
constexpr int MaxRun = 255;

void put_literal(std::vector<uint8_t>& out, uint8_t byte) {
    out.push_back(byte);
    if (byte == Escape) out.push_back(0x00);
}

// A pending count of 1 or 2 is cheaper as literals; 3..255 becomes one run.
void put_repeats(std::vector<uint8_t>& out, uint8_t byte, int count) {
    if (count >= 3) {
        out.push_back(Escape);
        out.push_back(static_cast<uint8_t>(count));
    } else {
        for (int i = 0; i < count; ++i) put_literal(out, byte);
    }
}

const char* const LayerNames[3] = {"characters", "foreground", "background"};

const char* const Header =
    "# Menu Kesta background: 25 rows of 80 cells, in three layers.\n"
    "# characters: code page 437 glyphs between bars; \xE2\x90\x80 stands for byte 0.\n"
    "# foreground, background: one hex digit per cell, the cell's colour:\n"
    "#   0 black  1 blue  2 green  3 cyan  4 red  5 magenta  6 brown  7 light grey\n"
    "#   8 dark grey  9 light blue  A light green  B light cyan  C light red\n"
    "#   D light magenta  E yellow  F white\n"
    "# A background of 8 to F sets the blink bit (a bright background where the\n"
    "# display shows no blinking).\n";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_blank_or_comment(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    return i == std::string::npos || line[i] == '#';
}

std::string trim_right(const std::string& s) {
    size_t end = s.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// One row of a layer: a bar, 80 cells, a bar. Characters are glyphs; the
// colour layers are hex digits. The row starts at the line's first byte (a bar
// is first), so the cell that starts at byte b of the row's inside is at
// column b + 2; column says where a fault lies, or 0.
bool parse_row(const std::string& raw, int layer, int row, DesignedScreen& screen, std::string& reason,
               size_t& column) {
    std::string line = trim_right(raw);
    column = 0;
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
        reason = "a row is 80 cells between two bars";
        return false;
    }
    std::string inner = line.substr(1, line.size() - 2);
    // A row of the wrong size: at the 81st cell, or at the closing bar where
    // a cell is missing.
    auto wrong_size = [&](size_t cells, size_t eighty_first) {
        reason = "the row has " + std::to_string(cells) + " cells, not 80";
        column = cells > static_cast<size_t>(ScreenColumns) ? eighty_first + 2 : line.size();
        return false;
    };
    uint8_t* cells = nullptr;
    if (layer == 0) {
        std::string bytes;
        size_t failed_at = 0;
        if (!utf8_to_cp437_text(inner, bytes, reason, &failed_at)) {
            reason = "screen column " + std::to_string(failed_at + 1) + ": " + reason;
            column = byte_of_character(inner, failed_at) + 2;
            return false;
        }
        if (bytes.size() != ScreenColumns) return wrong_size(bytes.size(), byte_of_character(inner, ScreenColumns));
        cells = screen.characters + row * ScreenColumns;
        for (int c = 0; c < ScreenColumns; ++c) cells[c] = static_cast<uint8_t>(bytes[c]);
        return true;
    }
    if (inner.size() != ScreenColumns) return wrong_size(inner.size(), ScreenColumns);
    cells = screen.attributes + row * ScreenColumns;
    for (int c = 0; c < ScreenColumns; ++c) {
        int value = hex_value(inner[c]);
        if (value < 0) {
            reason = "screen column " + std::to_string(c + 1) + " is not a hex digit";
            column = static_cast<size_t>(c) + 2;
            return false;
        }
        // Foreground is the low nibble, background (with the blink bit) the high one.
        cells[c] = layer == 1 ? static_cast<uint8_t>((cells[c] & 0xF0) | value)
                              : static_cast<uint8_t>((cells[c] & 0x0F) | (value << 4));
    }
    return true;
}

}  // namespace

std::vector<uint8_t> encode_plane(const uint8_t* plane, int count, int* cell_costs) {
    std::vector<uint8_t> out;
    if (count <= 0) return out;
    // The bytes each step adds go to the cell that started it: a literal to
    // its own cell, a run to its first repeated cell.
    size_t before = 0;
    auto charge = [&](int cell) {
        if (cell_costs != nullptr) cell_costs[cell] += static_cast<int>(out.size() - before);
        before = out.size();
    };
    put_literal(out, plane[0]);
    charge(0);
    uint8_t previous = plane[0];
    int pending = 0;
    for (int i = 1; i < count; ++i) {
        if (plane[i] == previous) {
            if (++pending == MaxRun) {
                put_repeats(out, previous, pending);
                charge(i - pending + 1);
                pending = 0;
            }
            continue;
        }
        put_repeats(out, previous, pending);
        if (pending > 0) charge(i - pending);
        pending = 0;
        put_literal(out, plane[i]);
        charge(i);
        previous = plane[i];
    }
    put_repeats(out, previous, pending);
    if (pending > 0) charge(count - pending);
    return out;
}

std::vector<RowCost> row_costs(const DesignedScreen& screen) {
    std::vector<int> characters(ScreenCells, 0), attributes(ScreenCells, 0);
    encode_plane(screen.characters, ScreenCells, characters.data());
    encode_plane(screen.attributes, ScreenCells, attributes.data());
    std::vector<RowCost> rows(ScreenRows);
    for (int r = 0; r < ScreenRows; ++r) {
        rows[r].row = r + 1;
        for (int c = 0; c < ScreenColumns; ++c) {
            rows[r].characters += characters[r * ScreenColumns + c];
            rows[r].colours += attributes[r * ScreenColumns + c];
        }
    }
    return rows;
}

std::vector<uint8_t> encode_screen(const DesignedScreen& screen) {
    std::vector<uint8_t> out = encode_plane(screen.characters, ScreenCells);
    std::vector<uint8_t> attributes = encode_plane(screen.attributes, ScreenCells);
    out.insert(out.end(), attributes.begin(), attributes.end());
    return out;
}

namespace {

// "foreground = 3", "background = 1", "characters = ░": a whole layer of one
// value. word is the line without its blanks at either end. Returns false
// when it is no such line; true with reason set when it is one but its value
// is not, column then the byte of word where the fault lies (from 0).
bool parse_fill(const std::string& word, int& layer, DesignedScreen& screen, std::string& reason,
                size_t& column) {
    size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    std::string name = trim_right(word.substr(0, equals));
    layer = -1;
    for (int l = 0; l < 3; ++l)
        if (name == LayerNames[l]) layer = l;
    if (layer < 0) return false;
    size_t first = word.find_first_not_of(" \t", equals + 1);
    column = first == std::string::npos ? word.size() : first;
    std::string value = first == std::string::npos ? std::string() : word.substr(first);
    if (layer == 0) {
        std::string bytes;
        size_t failed_at = 0;
        if (value.empty()) {
            bytes = " ";
        } else if (!utf8_to_cp437_text(value, bytes, reason, &failed_at)) {
            column += byte_of_character(value, failed_at);
            return true;
        }
        if (bytes.size() != 1) {
            reason = "a characters fill is one glyph";
            return true;
        }
        for (int i = 0; i < ScreenCells; ++i) screen.characters[i] = static_cast<uint8_t>(bytes[0]);
        return true;
    }
    int digit = value.size() == 1 ? hex_value(value[0]) : -1;
    if (digit < 0) {
        reason = std::string("a ") + LayerNames[layer] + " fill is one hex digit, 0 to F";
        return true;
    }
    for (int i = 0; i < ScreenCells; ++i) {
        uint8_t& a = screen.attributes[i];
        a = layer == 1 ? static_cast<uint8_t>((a & 0xF0) | digit)
                       : static_cast<uint8_t>((a & 0x0F) | (digit << 4));
    }
    return true;
}

std::string missing_row(int layer, int row) {
    return "row " + std::to_string(row + 1) + " of the " + LayerNames[layer] +
           " layer is missing (a layer has 25 rows)";
}

}  // namespace

bool parse_screen_source(const std::string& source, DesignedScreen& screen, SourceError& error) {
    const std::string text = without_byte_order_mark(source);
    for (int i = 0; i < ScreenCells; ++i) {
        screen.characters[i] = ' ';
        screen.attributes[i] = 0;
    }
    bool seen[3] = {false, false, false};
    int layer = -1;  // the layer whose rows are being read
    int row = 0;
    int last_line = 0;
    bool ok = true;
    for_each_line(text, [&](int number, const std::string& line) {
        last_line = number;
        if (!ok) return;
        if (layer >= 0) {
            size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] != '|') {
                // A blank line, a comment or the next layer where a row belongs.
                error = source_error(number, missing_row(layer, row));
                ok = false;
                return;
            }
            std::string reason;
            size_t column = 0;
            if (!parse_row(line, layer, row, screen, reason, column)) {
                error = source_error(number, reason, column);
                ok = false;
                return;
            }
            if (++row == ScreenRows) layer = -1;
            return;
        }
        if (is_blank_or_comment(line)) return;
        std::string word = trim_right(line);
        size_t first = word.find_first_not_of(" \t");
        word = word.substr(first);
        int filled = -1;
        std::string reason;
        size_t fault = 0;
        bool is_fill = parse_fill(word, filled, screen, reason, fault);
        for (int l = 0; l < 3; ++l) {
            if (is_fill ? filled != l : word != LayerNames[l]) continue;
            if (seen[l]) {
                error = source_error(number, std::string("a second ") + LayerNames[l] + " layer");
                ok = false;
                return;
            }
            if (!reason.empty()) {
                error = source_error(number, reason, first + fault + 1);
                ok = false;
                return;
            }
            seen[l] = true;
            if (!is_fill) {
                layer = l;
                row = 0;
            }
            return;
        }
        error = source_error(number,
                             "expected \"characters\", \"foreground\" or \"background\","
                             " alone or with \"= value\" for a uniform layer",
                             first + 1);
        ok = false;
    });
    if (!ok) return false;
    if (layer >= 0) {
        error = source_error(last_line + 1, missing_row(layer, row) + "; the source ends");
        return false;
    }
    for (int l = 0; l < 3; ++l) {
        if (!seen[l]) {
            error = source_error(last_line + 1, std::string("the ") + LayerNames[l] +
                                                    " layer is missing (its 25 rows, or \"" + LayerNames[l] +
                                                    " = value\")");
            return false;
        }
    }
    return true;
}

bool looks_like_screen_source(const std::string& data) {
    // A layer's name on a line of its own, then a row or "=": text that a
    // packed screen holds only by a great chance.
    std::string text = "\n" + without_byte_order_mark(data);
    for (const char* name : LayerNames) {
        for (const char* after : {"\n|", "\r\n|", " ="}) {
            if (text.find("\n" + std::string(name) + after) != std::string::npos) return true;
        }
    }
    return false;
}

std::string format_screen_source(const DesignedScreen& screen) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out = Header;
    for (int l = 0; l < 3; ++l) {
        out += LayerNames[l];
        out += '\n';
        for (int r = 0; r < ScreenRows; ++r) {
            out += '|';
            if (l == 0) {
                out += cp437_text_to_utf8(screen.characters + r * ScreenColumns, ScreenColumns, NulGlyph::Marked);
            } else {
                for (int c = 0; c < ScreenColumns; ++c) {
                    uint8_t a = screen.attributes[r * ScreenColumns + c];
                    out += Hex[l == 1 ? (a & 0x0F) : (a >> 4)];
                }
            }
            out += "|\n";
        }
    }
    return out;
}
