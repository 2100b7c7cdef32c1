// What every tool's command line shares: exit statuses, messages, --version.
#ifndef KESTA_TOOLS_CLI_H
#define KESTA_TOOLS_CLI_H

#include <string>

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

// "program (Menu Kesta) 0.1" on standard output; returns 0, or 1 when it
// could not be written.
int print_version(const char* program);

// Puts text on standard output; returns 0, or 1 with a message when the
// write failed (a full disk, a closed pipe).
int print_text(const char* program, const std::string& text);

#endif
