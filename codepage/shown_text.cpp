// Escapes and glyphs for text from outside, shared by the host programs: the
// tools, kesta-cmd and the messages of the terminal platform.
#include "codepage/shown_text.h"

#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <string.h>

#include "codepage/cp437.h"
#include "codepage/cp437_text.h"

bool locale_is_utf8() {
    static int known = -1;
    if (known < 0) {
        // Asked once, leaving the program's own locale as it was.
        const char* current = setlocale(LC_CTYPE, nullptr);
        std::string saved = current ? current : "C";
        setlocale(LC_CTYPE, "");
        known = strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? 1 : 0;
        setlocale(LC_CTYPE, saved.c_str());
    }
    return known == 1;
}

std::string escaped(const std::string& text, bool utf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        uint8_t b = static_cast<uint8_t>(text[at]);
        size_t taken = 1;
        bool shown = b >= 0x20 && b < 0x7F;
        if (b >= 0x80 && utf8) {
            uint32_t code_point = 0;
            int length = utf8_decode(text.data() + at, static_cast<int>(text.size() - at), &code_point);
            if (length > 0) {
                taken = static_cast<size_t>(length);
                shown = code_point >= 0xA0;
            }
        }
        for (size_t i = 0; i < taken; ++i) {
            if (shown) {
                out += text[at + i];
            } else {
                uint8_t c = static_cast<uint8_t>(text[at + i]);
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        at += taken;
    }
    return out;
}

std::string as_glyphs(const std::string& bytes) {
    if (locale_is_utf8())
        return cp437_text_to_utf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), NulGlyph::Blank);
    std::string out = bytes;
    for (char& c : out) {
        uint8_t b = static_cast<uint8_t>(c);
        if (b < 0x20 || b >= 0x7F) c = '?';
    }
    return out;
}
