// Parse-file-name by DOS's documented rules, shared by the non-DOS platforms.
#include "core/dos/parse_name.h"

namespace {

bool is_separator(uint8_t c) { return c == ':' || c == '.' || c == ';' || c == ',' || c == '=' || c == '+'; }

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

bool is_terminator(uint8_t c) {
    if (c <= 0x20 || c == 0x7F) return true;
    switch (c) {
    case '.': case '"': case '/': case '\\': case '[': case ']': case ':':
    case '|': case '<': case '>': case '+': case '=': case ';': case ',':
        return true;
    default:
        return false;
    }
}

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// Fills field (width bytes) from text up to a terminator and returns where it
// stopped; the field is blank-padded, and "*" widens to "?" to its end.
const uint8_t* parse_field(const uint8_t* text, uint8_t* field, int16_t width) {
    for (int16_t i = 0; i < width; ++i) field[i] = ' ';
    int16_t filled = 0;
    while (!is_terminator(*text)) {
        if (filled < width) {
            if (*text == '*') {
                while (filled < width) field[filled++] = '?';
            } else {
                field[filled++] = upper(*text);
            }
        }
        ++text;
    }
    return text;
}

}  // namespace

const uint8_t* parse_name_portable(const uint8_t* text, uint8_t* fcb) {
    // One separator, then any blanks: a second separator ends the (empty) name.
    if (is_separator(*text)) ++text;
    while (is_blank(*text)) ++text;
    fcb[0] = 0;
    uint8_t letter = upper(text[0]);
    if (letter >= 'A' && letter <= 'Z' && text[1] == ':') {
        fcb[0] = static_cast<uint8_t>(letter - 'A' + 1);
        text += 2;
    }
    text = parse_field(text, fcb + 1, 8);
    for (int16_t i = 0; i < 3; ++i) fcb[9 + i] = ' ';
    if (*text == '.') text = parse_field(text + 1, fcb + 9, 3);
    return text;
}
