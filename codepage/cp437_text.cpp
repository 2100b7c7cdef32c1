// Whole texts and names between code page 437 and UTF-8.
#include "codepage/cp437_text.h"

#include <stdio.h>

#include "codepage/cp437.h"

std::string cp437_text_to_utf8(const uint8_t* bytes, size_t count, NulGlyph nul) {
    std::string text;
    text.reserve(count * 2);
    char utf8[4];
    for (size_t i = 0; i < count; ++i) {
        int length = (bytes[i] == 0 && nul == NulGlyph::Marked) ? utf8_encode(NulStandIn, utf8)
                                                                : cp437_byte_to_utf8(bytes[i], utf8);
        text.append(utf8, static_cast<size_t>(length));
    }
    return text;
}

bool utf8_to_cp437_text(const std::string& text, std::string& bytes, std::string& error,
                        size_t* failed_at) {
    bytes.clear();
    size_t at = 0;
    while (at < text.size()) {
        if (failed_at != nullptr) *failed_at = bytes.size();
        uint32_t code_point = 0;
        int taken = utf8_decode(text.data() + at, static_cast<int>(text.size() - at), &code_point);
        if (taken == 0) {
            error = "not valid UTF-8";
            return false;
        }
        at += static_cast<size_t>(taken);
        if (code_point == NulStandIn) {
            bytes.push_back('\0');
            continue;
        }
        int byte = unicode_to_cp437(code_point);
        if (byte < 0) {
            char name[48];
            snprintf(name, sizeof name, "U+%04X has no code page 437 glyph",
                     static_cast<unsigned>(code_point));
            error = name;
            return false;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}

std::string cp437_name_to_utf8(const uint8_t* bytes, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        if (bytes[i] < 0x80) {
            out += static_cast<char>(bytes[i]);
            continue;
        }
        char buffer[4];
        out.append(buffer, static_cast<size_t>(cp437_byte_to_utf8(bytes[i], buffer)));
    }
    return out;
}

bool utf8_name_to_cp437(const std::string& name, std::string* out) {
    out->clear();
    const char* text = name.data();
    int left = static_cast<int>(name.size());
    while (left > 0) {
        if (static_cast<uint8_t>(*text) < 0x80) {
            *out += *text++;
            --left;
            continue;
        }
        uint32_t code_point = 0;
        int taken = utf8_decode(text, left, &code_point);
        if (taken == 0) return false;
        int byte = unicode_to_cp437(code_point);
        if (byte < 0x80) return false;
        *out += static_cast<char>(byte);
        text += taken;
        left -= taken;
    }
    return true;
}
