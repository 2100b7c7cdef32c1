// Reading a readable source (a background's or a page's): its lines, without
// the byte-order mark some editors write.
#ifndef KESTA_TOOLS_SOURCE_LINES_H
#define KESTA_TOOLS_SOURCE_LINES_H

#include <string>

// text without a UTF-8 byte-order mark at its start, as some editors write one.
inline std::string without_byte_order_mark(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

// Splits text into lines at LF; a CR before the LF is dropped. visit gets each
// line's number (from 1), the offset in text where it starts, and the line.
template <typename Visit>
void for_each_line_at(const std::string& text, Visit visit) {
    size_t start = 0;
    int number = 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        visit(number, start, text.substr(start, stop - start));
        start = end + 1;
        ++number;
    }
}

// The same, for a visit that needs only the line's number and text.
template <typename Visit>
void for_each_line(const std::string& text, Visit visit) {
    for_each_line_at(text, [&](int number, size_t, const std::string& line) { visit(number, line); });
}

#endif
