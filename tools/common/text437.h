// Code page 437 text in UTF-8 sources and back, for the authoring tools and the companion.
#ifndef KESTA_TOOLS_TEXT437_H
#define KESTA_TOOLS_TEXT437_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// In a readable source byte 0 is written as U+2400 (SYMBOL FOR NULL): its own
// glyph is a blank, which would make it indistinguishable from byte 32.
constexpr uint32_t NulStandIn = 0x2400;

// Converts UTF-8 text to code page 437 bytes, one byte per character, U+2400
// becoming byte 0. On failure returns false and says why in error (invalid
// UTF-8, or a character with no glyph), naming the character.
bool utf8_to_cp437(const std::string& text, std::string& bytes, std::string& error);
// The same; on failure *failed_at is the number of characters before the one
// that failed, so that a message can give its column.
bool utf8_to_cp437(const std::string& text, std::string& bytes, std::string& error,
                   size_t* failed_at);

// text without a UTF-8 byte-order mark at its start, as some editors write one.
inline std::string without_byte_order_mark(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

// The glyphs of bytes as UTF-8. Byte 0 becomes U+2400 when mark_nul is set,
// else a blank, as the screen shows it. Never yields a control character.
std::string cp437_to_utf8(const uint8_t* bytes, size_t count, bool mark_nul);

// Splits text into lines at LF; a CR before the LF is dropped.
template <typename Visit>
void for_each_line(const std::string& text, Visit visit) {
    size_t start = 0;
    int number = 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        visit(number, text.substr(start, stop - start));
        start = end + 1;
        ++number;
    }
}

#endif
