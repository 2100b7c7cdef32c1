// Parsing the companion's command tail.
#include "companion/invocation.h"

#include <ctype.h>

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

Invocation asked_for_help() {
    Invocation result;
    result.job = Job::Help;
    return result;
}

Invocation refused(const std::string& why) {
    Invocation result;
    result.error = why;
    return result;
}

}  // namespace

int parse_bounded_number(const std::string& text, int low, int high) {
    if (text.empty()) return -1;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        if (value > high) return -1;  // also keeps a long row of digits from overflowing
    }
    return value >= low ? static_cast<int>(value) : -1;
}

Invocation parse_invocation(const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& a : args) {
        if (!tail.empty()) tail += ' ';
        tail += a;
    }
    std::vector<std::string> words;
    std::vector<std::string> switches;
    size_t at = 0;
    while (at < tail.size()) {
        if (tail[at] == ' ' || tail[at] == '\t') {
            ++at;
            continue;
        }
        size_t end = tail.find_first_of(" \t", at);
        if (end == std::string::npos) end = tail.size();
        std::string token = tail.substr(at, end - at);
        at = end;
        if (token == "--help" || token == "-h") return asked_for_help();
        size_t slash = token.find('/');
        if (slash != 0) words.push_back(token.substr(0, slash));
        while (slash != std::string::npos) {
            size_t next = token.find('/', slash + 1);
            std::string name = token.substr(slash + 1, next == std::string::npos
                                                           ? std::string::npos
                                                           : next - slash - 1);
            if (name.empty()) return refused("an empty switch \"/\"");
            switches.push_back(lower(name));
            slash = next;
        }
    }

    Invocation result;
    for (const std::string& s : switches) {
        Job job = Job::None;
        if (s == "mo") {
            result.mono = true;
            continue;
        } else if (s == "?") {
            return asked_for_help();
        } else if (s == "scrsave") {
            job = Job::ScreenSaver;
        } else if (s == "message") {
            job = Job::Messages;
        } else if (s == "writedata") {
            job = Job::WriteData;
        } else {
            return refused("unknown switch /" + s);
        }
        if (result.job != Job::None && result.job != job) return refused("more than one job given");
        result.job = job;
    }
    if (result.job == Job::None) return refused("no job given (/scrsave, /message or /writedata)");
    if (result.job != Job::WriteData) {
        if (!words.empty()) return refused("unexpected argument \"" + words[0] + "\"");
        return result;
    }
    if (words.size() != 2) return refused("/writedata takes a page number and a scan code");
    result.page = parse_bounded_number(words[0], 1, 999);
    if (result.page < 0) return refused("page number \"" + words[0] + "\" is not 1 to 999");
    result.scan_code = parse_bounded_number(words[1], 1, 255);
    if (result.scan_code < 0) return refused("scan code \"" + words[1] + "\" is not 1 to 255");
    return result;
}
