// Messages, --version and checked standard output for the tools.
#include "tools/common/cli.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "platform/host/standard_files.h"
#include "codepage/shown_text.h"

int run_tool(const char* program, int argc, char** argv, int (*tool_main)(int, char**)) {
    open_closed_standard_files();
    signal(SIGXFSZ, SIG_IGN);
    try {
        return tool_main(argc, argv);
    } catch (const std::bad_alloc&) {
        // Plain stdio: the message must not need memory of its own.
        fprintf(stderr, "%s: out of memory\n", program);
        return ExitFailure;
    }
}

int report(const char* program, const std::string& message, int status) {
    fprintf(stderr, "%s: %s\n", program, escaped(message).c_str());
    return status;
}

void warn(const char* program, const std::string& message) {
    fprintf(stderr, "%s: warning: %s\n", program, escaped(message).c_str());
}

void note(const char* program, const std::string& message) {
    fprintf(stderr, "%s: note: %s\n", program, escaped(message).c_str());
}

int print_text(const char* program, const std::string& text) {
    // Straight to the descriptor: stdio would keep a failed write's error in
    // its buffer state, where a later fflush no longer reports it.
    const char* at = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t put = write(1, at, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            return report(program, std::string("standard output: ") + strerror(errno), ExitFailure);
        }
        at += put;
        left -= static_cast<size_t>(put);
    }
    return ExitSuccess;
}

int print_version(const char* program) {
    return print_text(program, std::string(program) + " (Menu Kesta) " KESTA_VERSION "\n");
}
