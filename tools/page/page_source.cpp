// Page sources: "page = N", then blocks "[a]" .. "[q]" of title, directory and command.
#include "tools/page/page_source.h"

#include <string.h>

#include "codepage/shown_text.h"
#include "codepage/cp437_text.h"
#include "tools/common/source_lines.h"

namespace {

const char* const FieldNames[3] = {"title", "directory", "command"};

// A name from the source as an error message quotes it: control characters
// become \xNN, so that no byte of a source reaches the terminal as a control
// sequence; the same in every locale, so that the message does not depend on it.
std::string quoted_name(const std::string& name) { return "\"" + escaped(name, true) + "\""; }

std::string trim(const std::string& s) {
    size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

uint8_t* field_of(MenuEntry& entry, int which) {
    return which == 0 ? entry.title : which == 1 ? entry.directory : entry.command;
}

const uint8_t* field_of(const MenuEntry& entry, int which) {
    return which == 0 ? entry.title : which == 1 ? entry.directory : entry.command;
}

// Digits only, 1..999; anything else (signs, blanks, 0, 1000) is 0.
int parse_page_number(const std::string& text) {
    if (text.empty() || text.size() > 3) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value >= FirstPage && value <= LastPage ? value : 0;
}

}  // namespace

namespace {

// Parses one page's lines; first_line is the number of the text's first line
// in the file it came from, so that a home source's errors name its own lines.
bool parse_page_lines(const std::string& text, int first_line, PageContents& page, int& page_number,
                      SourceError& error, int* directory_lines) {
    memset(&page, 0, sizeof page);
    page_number = 0;
    int current = -1;           // the entry being filled, 0 for "a"
    int entry_line[PageEntries] = {};
    int field_line[PageEntries][3] = {};
    bool ok = true;
    int page_line = 0;
    for_each_line(text, [&](int line_in_text, const std::string& line) {
        if (!ok) return;
        const int number = first_line + line_in_text - 1;
        std::string word = trim(line);
        if (word.empty() || word[0] == '#') return;
        if (word[0] == '[') {
            if (word.size() != 3 || word[2] != ']' || word[1] < 'a' || word[1] > 'q') {
                error = source_error(number, "an entry starts with [a] to [q]");
                ok = false;
                return;
            }
            current = word[1] - 'a';
            if (entry_line[current] != 0) {
                error = source_error(number, std::string("entry ") + word[1] + " is given twice");
                ok = false;
                return;
            }
            entry_line[current] = number;
            return;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = source_error(number, "expected \"name = value\" or an entry such as [a]");
            ok = false;
            return;
        }
        std::string key = trim(line.substr(0, equals));
        // One blank after "=" separates; any further blanks belong to the value.
        size_t value_start = equals + 1;
        if (value_start < line.size() && line[value_start] == ' ') ++value_start;
        std::string value = line.substr(value_start);
        size_t last = value.find_last_not_of(" \t");
        value.erase(last == std::string::npos ? 0 : last + 1);
        if (key == "page") {
            if (current >= 0 || page_line != 0) {
                error = source_error(number, "\"page =\" comes once, before the entries");
                ok = false;
                return;
            }
            page_number = parse_page_number(value);
            if (page_number == 0) {
                error = source_error(number, "the page number must be 1 to 999", value_start + 1);
                ok = false;
                return;
            }
            page_line = number;
            return;
        }
        int which = -1;
        for (int f = 0; f < 3; ++f)
            if (key == FieldNames[f]) which = f;
        if (which < 0) {
            error = source_error(number, "unknown name " + quoted_name(key), line.find_first_not_of(" \t") + 1);
            ok = false;
            return;
        }
        if (current < 0) {
            error = source_error(number, key + " outside an entry; start one with [a] to [q]");
            ok = false;
            return;
        }
        if (field_line[current][which] != 0) {
            error = source_error(number, key + " is given twice");
            ok = false;
            return;
        }
        std::string bytes, reason;
        size_t failed_at = 0;
        if (!utf8_to_cp437_text(value, bytes, reason, &failed_at)) {
            error = source_error(number, reason, value_start + byte_of_character(value, failed_at) + 1);
            ok = false;
            return;
        }
        if (bytes.size() > static_cast<size_t>(EntryFieldBytes)) {
            // At the first character that does not fit.
            error = source_error(number, key + " is " + std::to_string(bytes.size()) + " bytes; a field holds 30",
                                 value_start + byte_of_character(value, EntryFieldBytes) + 1);
            ok = false;
            return;
        }
        uint8_t* field = field_of(page.Entries[current], which);
        memset(field, ' ', EntryFieldBytes);
        memcpy(field, bytes.data(), bytes.size());
        field_line[current][which] = number;
    });
    if (!ok) return false;
    if (directory_lines != nullptr)
        for (int e = 0; e < PageEntries; ++e) directory_lines[e] = field_line[e][1];
    for (int e = 0; e < PageEntries; ++e) {
        if (entry_line[e] == 0) continue;
        for (int f = 0; f < 3; ++f) {
            if (field_line[e][f] == 0) {
                error = source_error(entry_line[e], std::string("entry ") + static_cast<char>('a' + e) +
                                                        " has no " + FieldNames[f]);
                return false;
            }
        }
    }
    return true;
}

// True when line is a "page = N" line, whatever its value.
bool is_page_line(const std::string& line) {
    std::string word = trim(line);
    if (word.empty() || word[0] == '#' || word[0] == '[') return false;
    size_t equals = line.find('=');
    return equals != std::string::npos && trim(line.substr(0, equals)) == "page";
}

// The entries of page in source form, each after a blank line.
std::string format_entries(const PageContents& page) {
    std::string out;
    for (int e = 0; e < PageEntries; ++e) {
        const MenuEntry& entry = page.Entries[e];
        if (entry_is_empty(entry)) continue;
        out += "\n[";
        out += static_cast<char>('a' + e);
        out += "]\n";
        for (int f = 0; f < 3; ++f) {
            const uint8_t* field = field_of(entry, f);
            // Trailing blanks are the padding that parsing puts back.
            int length = EntryFieldBytes;
            while (length > 0 && field[length - 1] == ' ') --length;
            out += FieldNames[f];
            out += " =";
            if (length > 0) out += " " + cp437_text_to_utf8(field, static_cast<size_t>(length), NulGlyph::Marked);
            out += "\n";
        }
    }
    return out;
}

}  // namespace

bool parse_page_source(const std::string& source, PageContents& page, int& page_number,
                       SourceError& error, int* directory_lines) {
    return parse_page_lines(without_byte_order_mark(source), 1, page, page_number, error, directory_lines);
}

std::string format_page_source(const PageContents& page, int page_number) {
    std::string out =
        "# Menu Kesta page: entries [a] to [q], each a title, a directory (drive\n"
        "# letter first) and a command; 30 bytes of code page 437 each.\n";
    if (page_number != 0) out += "page = " + std::to_string(page_number) + "\n";
    return out + format_entries(page);
}

bool parse_home_source(const std::string& source, std::vector<HomePage>& pages, SourceError& error) {
    const std::string text = without_byte_order_mark(source);
    pages.clear();
    // Each page is the run of lines from its "page =" line to the next one,
    // parsed as a page source of its own.
    struct Section {
        int line;
        size_t start;
    };
    std::vector<Section> sections;
    bool stray = false;
    for_each_line_at(text, [&](int number, size_t start, const std::string& line) {
        if (stray) return;
        if (is_page_line(line)) {
            sections.push_back({number, start});
        } else if (sections.empty()) {
            std::string word = trim(line);
            if (!word.empty() && word[0] != '#') {
                error = source_error(number, "each page starts with a \"page = N\" line");
                stray = true;
            }
        }
    });
    if (stray) return false;
    for (size_t i = 0; i < sections.size(); ++i) {
        size_t to = i + 1 < sections.size() ? sections[i + 1].start : text.size();
        HomePage page;
        page.line = sections[i].line;
        if (!parse_page_lines(text.substr(sections[i].start, to - sections[i].start), page.line,
                              page.contents, page.number, error, page.directory_lines))
            return false;
        for (const HomePage& earlier : pages)
            if (earlier.number == page.number) {
                error = source_error(page.line, "page " + std::to_string(page.number) +
                                                    " is given twice (first on line " +
                                                    std::to_string(earlier.line) + ")");
                return false;
            }
        pages.push_back(page);
    }
    return true;
}

std::string format_home_source(const std::vector<HomePage>& pages, const std::vector<std::string>& comments) {
    std::string out =
        "# Menu Kesta home: each page opens with \"page = N\", then its entries [a]\n"
        "# to [q], each a title, a directory (drive letter first) and a command;\n"
        "# 30 bytes of code page 437 each.\n";
    for (const std::string& comment : comments) out += "# " + comment + "\n";
    for (const HomePage& page : pages)
        out += "\npage = " + std::to_string(page.number) + "\n" + format_entries(page.contents);
    return out;
}

int page_number_of_name(const std::string& name) {
    if (name.empty() || name[0] == '0') return 0;
    return parse_page_number(name);
}

std::string field_as_shown(const uint8_t* field) {
    std::string text = cp437_text_to_utf8(field, EntryFieldBytes, NulGlyph::Blank);
    size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

bool entry_is_empty(const MenuEntry& entry) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    for (int i = 0; i < EntryBytes; ++i)
        if (bytes[i] != 0) return false;
    return true;
}
