// Reading a readable source (a background's or a page's): its lines, without
// the byte-order mark some editors write, and where in them a fault lies.
#ifndef KESTA_TOOLS_SOURCE_LINES_H
#define KESTA_TOOLS_SOURCE_LINES_H

#include <string>

// Why a source is refused and where: its line (from 1) and, where it is
// known, its column (the byte in the line, from 1, as editors count; 0 when
// only the line is known).
struct SourceError {
    int line = 0;
    int column = 0;
    std::string reason;
};

inline SourceError source_error(int line, const std::string& reason, size_t column = 0) {
    return SourceError{line, static_cast<int>(column), reason};
}

// The name a source goes by in messages: "-" is standard input, "<stdin>".
inline std::string source_name(const std::string& path) { return path == "-" ? "<stdin>" : path; }

// "name:line: reason" or "name:line:column: reason", the form that editors and
// compilers use, so that an editor can jump to the fault.
inline std::string source_message(const std::string& name, const SourceError& error) {
    return name + ":" + std::to_string(error.line) + ":" +
           (error.column > 0 ? std::to_string(error.column) + ":" : std::string()) + " " + error.reason;
}

// The byte where character number characters (from 0) of UTF-8 text starts:
// the bytes of the characters before it, continuation bytes included.
inline size_t byte_of_character(const std::string& text, size_t characters) {
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (seen++ == characters) return at;
    }
    return at;
}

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
