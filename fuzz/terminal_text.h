// What the tools may send to a terminal: glyphs, line ends and colour changes.
#ifndef KESTA_FUZZ_TERMINAL_TEXT_H
#define KESTA_FUZZ_TERMINAL_TEXT_H

#include <string>

// True when text holds no control but "\n" and SGR sequences (ESC [ digits and
// ";" m), and no C1 control in UTF-8 (U+0080..U+009F).
inline bool only_glyphs_and_colours(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80)
            return false;
        if (c == '\n' || (c >= 0x20 && c != 0x7F)) continue;
        if (c != 0x1B || i + 1 >= text.size() || text[i + 1] != '[') return false;
        size_t j = i + 2;
        while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
        if (j >= text.size() || text[j] != 'm') return false;
        i = j;
    }
    return true;
}

// True when text is one line of glyphs: no control byte at all.
inline bool only_glyphs(const std::string& text) {
    return text.find('\x1B') == std::string::npos && text.find('\n') == std::string::npos &&
           only_glyphs_and_colours(text);
}

#endif
