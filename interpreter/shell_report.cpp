// What a shell line hands back to kesta-cmd.
#include "interpreter/shell_report.h"

#include <set>

namespace {

std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::string report_commands(const std::string& report_path) {
    // A function of the line named command goes first, so that "command"
    // then finds the builtins; xtrace goes to the group's standard error,
    // /dev/null, so that a line's set -x shows nothing of this; >| writes
    // under set -C too.
    return "{ set +eux; unset -f command; } 2>/dev/null; "
           "{ command -p env -0 2>/dev/null; command printf '\\0%d\\n' \"$?\"; command umask; "
           "command pwd -P 2>/dev/null; } >| " +
           report_path;
}

bool parse_shell_report(const std::string& data, ShellReport& report) {
    report = ShellReport();
    size_t at = 0;
    std::vector<std::string> environment;
    for (;;) {
        size_t end = data.find('\0', at);
        if (end == std::string::npos) return false;
        if (end == at) break;  // the empty entry after the environment
        environment.push_back(data.substr(at, end - at));
        at = end + 1;
    }
    ++at;
    // env's status, then the mask, each a number on a line of its own.
    int numbers[2] = {0, 0};
    for (int n = 0; n < 2; ++n) {
        size_t line_end = data.find('\n', at);
        if (line_end == std::string::npos || line_end == at || line_end - at > 4) return false;
        const int base = n == 0 ? 10 : 8;
        for (size_t i = at; i < line_end; ++i) {
            if (data[i] < '0' || data[i] >= '0' + base) return false;
            numbers[n] = numbers[n] * base + (data[i] - '0');
        }
        at = line_end + 1;
    }
    if (numbers[1] > 0777) return false;
    std::string folder = data.substr(at);
    if (!folder.empty()) {
        if (folder.back() != '\n' || folder[0] != '/') return false;
        folder.pop_back();
    }
    const int status = numbers[0];
    report.environment_status = status;
    report.environment_read = status == 0;
    report.mask = static_cast<unsigned>(numbers[1]);
    if (report.environment_read) report.environment = environment;
    report.folder = folder;
    return true;
}

bool is_shell_name(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

std::vector<std::string> environment_after(const std::vector<std::string>& before, const ShellReport& report,
                                           const std::string& folder) {
    std::vector<std::string> after;
    if (!report.environment_read) {
        after = before;
    } else {
        std::set<std::string> names;
        for (const std::string& entry : report.environment) {
            if (entry.find('=') == std::string::npos || !names.insert(name_of(entry)).second) continue;
            after.push_back(entry);
        }
        for (const std::string& entry : before) {
            std::string name = name_of(entry);
            if (!is_shell_name(name) && names.insert(name).second) after.push_back(entry);
        }
    }
    bool set = false;
    for (std::string& entry : after)
        if (entry.compare(0, 4, "PWD=") == 0) {
            entry = "PWD=" + folder;
            set = true;
        }
    if (!set) after.push_back("PWD=" + folder);
    return after;
}
