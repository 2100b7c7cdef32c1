// Names between code page 437 and UTF-8.
#include "platform/terminal/host_text.h"

#include "codepage/cp437.h"

std::string cp437_name_to_utf8(const uint8_t* bytes, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        if (bytes[i] < 0x80) {
            out += static_cast<char>(bytes[i]);
            continue;
        }
        char buffer[4];
        out.append(buffer, static_cast<size_t>(cp437_to_utf8(bytes[i], buffer)));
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

std::string visible_utf8(const uint8_t* bytes, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        char buffer[4];
        out.append(buffer, static_cast<size_t>(cp437_to_utf8(bytes[i], buffer)));
    }
    return out;
}
