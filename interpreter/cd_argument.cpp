// How kesta-cmd's built-in cd reads its line.
#include "interpreter/cd_argument.h"

#include <string.h>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// What an unquoted backslash escapes; before anything else it stands for itself.
bool escapable(char c) { return strchr(" \t\r'\"\\$`|&;<>()*?[]#~", c) != nullptr && c != 0; }

// Unquoted characters that only a shell can give a meaning to.
bool for_shell(char c) { return strchr("|&;<>()*?[]$`\n", c) != nullptr && c != 0; }

}  // namespace

CdArgument read_cd_line(const std::string& line) {
    CdArgument result;
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.size() < start + 2) return result;
    if ((line[start] != 'c' && line[start] != 'C') || (line[start + 1] != 'd' && line[start + 1] != 'D'))
        return result;
    size_t at = start + 2;
    // "cd", "cd DIR", and DOS's "cd..", "cd\": what follows is a blank, a dot or a separator.
    if (at < line.size() && !is_blank(line[at]) && line[at] != '.' && line[at] != '\\' && line[at] != '/')
        return result;
    while (at < line.size() && is_blank(line[at])) ++at;
    size_t end = line.size();
    while (end > at && is_blank(line[end - 1])) --end;
    result.given = at < end;
    result.tilde = at < end && line[at] == '~';
    std::string text;
    bool word_start = true;
    while (at < end) {
        char c = line[at];
        bool blank = false;
        if (c == '\'') {
            size_t close = line.find('\'', at + 1);
            if (close == std::string::npos || close >= end) {
                result.kind = CdArgument::OpenQuote;
                return result;
            }
            text.append(line, at + 1, close - at - 1);
            at = close + 1;
        } else if (c == '"') {
            ++at;
            for (;;) {
                if (at >= end) {
                    result.kind = CdArgument::OpenQuote;
                    return result;
                }
                char q = line[at];
                if (q == '"') break;
                if (q == '$' || q == '`') {
                    // Expansions inside double quotes: the shell's, but an
                    // open quote after them is still refused here.
                    result.kind = CdArgument::ForShell;
                } else if (q == '\\' && at + 1 < end && line[at + 1] == '\n') {
                    at += 2;  // a line continued
                    continue;
                } else if (q == '\\' && at + 1 < end && strchr("$`\"\\", line[at + 1]) != nullptr) {
                    text += line[at + 1];
                    at += 2;
                    continue;
                }
                text += q;
                ++at;
            }
            ++at;
        } else if (c == '\\') {
            if (at + 1 < end && escapable(line[at + 1])) {
                text += line[at + 1];
                at += 2;
            } else if (at + 1 == end && end < line.size()) {
                text += line[end];  // an escaped blank at the very end
                at += 2;
            } else {
                text += c;
                ++at;
            }
        } else if (for_shell(c) || (c == '#' && word_start)) {
            if (result.kind == CdArgument::NotCd) result.kind = CdArgument::ForShell;
            text += c;
            ++at;
        } else {
            blank = is_blank(c);
            text += c;
            ++at;
        }
        word_start = blank;
    }
    if (result.kind == CdArgument::NotCd) result.kind = CdArgument::Folder;
    // An option such as -P or -L, quoted or not, is the shell's cd's to read.
    if (text.size() > 1 && text[0] == '-') result.kind = CdArgument::ForShell;
    if (result.kind == CdArgument::Folder) result.text = text;
    return result;
}
