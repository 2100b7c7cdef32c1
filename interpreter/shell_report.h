// What a shell line hands back to kesta-cmd: its environment and its folder.
#ifndef KESTA_INTERPRETER_SHELL_REPORT_H
#define KESTA_INTERPRETER_SHELL_REPORT_H

#include <string>
#include <vector>

// The shell commands that, run as the shell's EXIT trap, write the report to
// the file named report_path. They use builtins and "command -p env" alone, so
// that a function or an option of the line (set -C, set -e, set -x) neither
// stops nor disturbs them, and they keep the line's exit status. The report is
// the output of env -0, a zero byte, env's status and a line feed, the file
// mode mask in octal and a line feed, then the physical current folder and a
// line feed (nothing when it has gone).
std::string report_commands(const std::string& report_path);

struct ShellReport {
    std::vector<std::string> environment;  // NAME=value, as env -0 gave them
    bool environment_read = false;         // env ran and gave the whole environment
    int environment_status = 0;            // env's exit status (126: it could not run, E2BIG)
    unsigned mask = 022;                   // the umask the line left
    std::string folder;                    // absolute; empty when the shell could not tell
};

// Reads a report; false when it is not whole (the shell was killed, or
// replaced by exec, before it wrote one).
bool parse_shell_report(const std::string& data, ShellReport& report);

// True for a name a POSIX shell can hold as a variable: a letter or "_", then
// letters, digits and "_".
bool is_shell_name(const std::string& name);

// The environment a session holds after a line that left report, from the
// one it held before: the shell's environment, and the entries before whose
// names no shell can hold (A-B=1), which a shell line neither sees nor
// changes. PWD is folder. When the shell's environment was not read, the one
// before stays, with PWD set to folder.
std::vector<std::string> environment_after(const std::vector<std::string>& before, const ShellReport& report,
                                           const std::string& folder);

#endif
