// How kesta-cmd recognises the DOS words it carries out itself.
#include "interpreter/dos_words.h"

#include <vector>

#include "interpreter/command_line.h"
#include "platform/host/folder_lookup.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

DosWord read_dos_word(const std::string& line) {
    DosWord word;
    std::vector<std::string> words = split_words(line);
    if (words.empty()) return word;
    const std::string& first = words[0];
    if (words.size() == 1) {
        if (first.size() == 2 && is_letter(first[0]) && first[1] == ':') {
            word.kind = DosWord::Drive;
            word.drive = first[0];
        } else if (same_name_ignoring_case(first.c_str(), "cls")) {
            word.kind = DosWord::Cls;
        } else if (same_name_ignoring_case(first.c_str(), "ver")) {
            word.kind = DosWord::Ver;
        } else if (same_name_ignoring_case(first.c_str(), "set")) {
            word.kind = DosWord::SetList;
        }
        return word;
    }
    if (!same_name_ignoring_case(first.c_str(), "set")) return word;
    word.kind = DosWord::ShellSet;
    // "set" and at least one blank, then NAME=value up to the end of the line.
    size_t at = 0;
    while (is_blank(line[at])) ++at;
    at += 3;
    if (at >= line.size() || !is_blank(line[at])) return word;
    while (at < line.size() && is_blank(line[at])) ++at;
    const std::string assignment = line.substr(at);
    const size_t equals = assignment.find('=');
    const size_t blank = assignment.find_first_of(" \t\r\n");
    if (equals == std::string::npos || equals == 0 || (blank != std::string::npos && blank < equals)) return word;
    if (assignment[0] == '-' || assignment[0] == '+') return word;  // an option of the shell's set
    word.kind = DosWord::SetValue;
    word.name = assignment.substr(0, equals);
    word.value = assignment.substr(equals + 1);
    return word;
}
