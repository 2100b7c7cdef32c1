// What every tool's command line shares: exit statuses, messages, --version.
#ifndef KESTA_TOOLS_CLI_H
#define KESTA_TOOLS_CLI_H

#include <getopt.h>

#include <functional>
#include <string>
#include <vector>

enum : int {
    ExitSuccess = 0,
    ExitFailure = 1,   // the command was understood but could not be done
    ExitUsage = 2,     // the command line itself was refused
};

// Runs a tool's main function with what every tool needs first: standard
// descriptors that are never closed, a file size limit ("ulimit -f") that
// makes a write fail with EFBIG, as a full disk does, rather than kill the
// tool with SIGXFSZ halfway through a save, and running out of memory
// anywhere a message and status 1 rather than an abort.
int run_tool(const char* program, int argc, char** argv, int (*tool_main)(int, char**));

// "program: message" on standard error, the message escaped. Returns status.
int report(const char* program, const std::string& message, int status);

// "program: warning: message" or "program: note: message" on standard error.
void warn(const char* program, const std::string& message);
void note(const char* program, const std::string& message);

// "program: FILE:LINE: warning: message", a warning about a line of a source.
void warn_at(const char* program, const std::string& file, int line, const std::string& message);

// "program (Menu Kesta) 0.1" on standard output; returns 0, or 1 when it
// could not be written.
int print_version(const char* program);

// The last line of every tool's --help: where to report bugs.
extern const char BugReportLine[];

// Reads the options of argv with getopt_long, permuted as GNU tools do:
// options may come before, between or after the operands, which go to
// operands in their order; "--" ends the options. shorts is getopt's option
// string, longs its table. Each option goes to on_option(val, optarg), which
// returns "" to go on or the reason to refuse the command line. Returns "" or
// the reason, an unknown or ill-given option named as glibc names it
// ("unrecognized option '--bogus'", "invalid option -- 'z'", "option '--output'
// requires an argument"), getopt's own message kept quiet so that it comes once.
std::string read_options(int argc, char** argv, const char* shorts, const struct option* longs,
                         std::vector<std::string>& operands,
                         const std::function<std::string(int, const char*)>& on_option);

// Puts text on standard output; returns 0, or 1 with a message when the
// write failed (a full disk, a closed pipe).
int print_text(const char* program, const std::string& text);

#endif
