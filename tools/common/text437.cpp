// Code page 437 text in UTF-8 sources and back.
#include "tools/common/text437.h"

#include <stdio.h>

#include "codepage/cp437.h"

bool utf8_to_cp437(const std::string& text, std::string& bytes, std::string& error) {
    size_t failed_at = 0;
    return utf8_to_cp437(text, bytes, error, &failed_at);
}

bool utf8_to_cp437(const std::string& text, std::string& bytes, std::string& error,
                   size_t* failed_at) {
    bytes.clear();
    size_t at = 0;
    while (at < text.size()) {
        *failed_at = bytes.size();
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

std::string cp437_to_utf8(const uint8_t* bytes, size_t count, bool mark_nul) {
    std::string text;
    text.reserve(count * 2);
    char utf8[4];
    for (size_t i = 0; i < count; ++i) {
        int length = (bytes[i] == 0 && mark_nul) ? utf8_encode(NulStandIn, utf8)
                                                 : ::cp437_to_utf8(bytes[i], utf8);
        text.append(utf8, static_cast<size_t>(length));
    }
    return text;
}
