// Messages, --version and checked standard output for the tools.
#include "tools/common/cli.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "platform/host/standard_files.h"
#include "tools/common/source_lines.h"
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

void warn_at(const char* program, const std::string& file, int line, const std::string& message) {
    report(program, source_message(file, source_error(line, "warning: " + message)), ExitSuccess);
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

const char BugReportLine[] = "Report bugs to <" KESTA_BUG_ADDRESS ">.\n";

namespace {

// The long option that word ("--out=x", "--f") names, by its full name or an
// unambiguous prefix, as getopt_long matches them; nullptr for none. ambiguous
// tells a prefix of several names.
const struct option* long_option_of(const std::string& word, const struct option* longs, bool& ambiguous) {
    std::string name = word.substr(2, word.find('=') == std::string::npos ? std::string::npos : word.find('=') - 2);
    const struct option* found = nullptr;
    ambiguous = false;
    for (const struct option* o = longs; o->name != nullptr; ++o) {
        if (name == o->name) {
            ambiguous = false;
            return o;
        }
        if (std::string(o->name).compare(0, name.size(), name) == 0) {
            if (found != nullptr) ambiguous = true;
            found = o;
        }
    }
    return ambiguous ? nullptr : found;
}

// Messages quote words as glibc does; report() escapes what they hold.
std::string quoted(const std::string& word) { return "'" + word + "'"; }

bool is_option_value(int value, const char* shorts, const struct option* longs) {
    if (value > 0 && value < 256 && value != ':' && strchr(shorts, value) != nullptr) return true;
    for (const struct option* o = longs; o->name != nullptr; ++o)
        if (o->flag == nullptr && o->val == value) return true;
    return false;
}

}  // namespace

std::string read_options(int argc, char** argv, const char* shorts, const struct option* longs,
                         std::vector<std::string>& operands,
                         const std::function<std::string(int, const char*)>& on_option) {
    // A leading ':' makes getopt tell a missing argument (':') from an unknown
    // option ('?'); opterr = 0 keeps its own messages back.
    std::string option_string = std::string(":") + shorts;
    opterr = 0;
    optind = 0;  // glibc: start afresh, at argv[1]
    for (;;) {
        int c = getopt_long(argc, argv, option_string.c_str(), longs, nullptr);
        if (c == -1) break;
        if (c != '?' && c != ':') {
            std::string problem = on_option(c, optarg);
            if (!problem.empty()) return problem;
            continue;
        }
        // A long option is a word of its own, the one getopt has just passed;
        // so is an option that lacks its argument, being the last word.
        std::string word = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        bool is_long = word.compare(0, 2, "--") == 0 && word.size() > 2;
        bool ambiguous = false;
        const struct option* o = is_long ? long_option_of(word, longs, ambiguous) : nullptr;
        std::string long_name = o != nullptr ? std::string("--") + o->name : word.substr(0, word.find('='));
        std::string letter(1, static_cast<char>(optopt));
        if (c == ':') {
            return is_long ? "option " + quoted(long_name) + " requires an argument"
                           : "option requires an argument -- " + quoted(letter);
        }
        // optopt is 0 for an unknown or ambiguous long option, the option's
        // value for a long option given "=VALUE" that takes none, and the
        // letter of an unknown short one.
        if (optopt == 0) {
            return ambiguous ? "option " + quoted(long_name) + " is ambiguous"
                             : "unrecognized option " + quoted(word);
        }
        if (is_long && is_option_value(optopt, shorts, longs))
            return "option " + quoted(long_name) + " doesn't allow an argument";
        return "invalid option -- " + quoted(letter);
    }
    for (int i = optind; i < argc; ++i) operands.push_back(argv[i]);
    return "";
}

int print_version(const char* program) {
    return print_text(program, std::string(program) + " (Menu Kesta) " KESTA_VERSION "\n");
}
