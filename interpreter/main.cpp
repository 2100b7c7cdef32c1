// kesta-cmd: the command interpreter the menu starts. "/C text" runs text once; no arguments is a shell.
#include <errno.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/standard_files.h"
#include "interpreter/command_line.h"
#include "interpreter/line_editor.h"
#include "interpreter/shell_state.h"
#include "codepage/shown_text.h"

namespace {

const char Usage[] =
    "usage: kesta-cmd              an interactive shell (line editing and history on a terminal)\n"
    "       kesta-cmd /C TEXT...   run TEXT once and exit with its status\n"
    "       kesta-cmd --help | --version\n"
    "A line that names a program (also with .COM, .EXE or .BAT, in any case; from the\n"
    "current folder only where no other user can have put it) runs it directly; any\n"
    "other line goes to /bin/sh. Variables, the folder and the exit status carry from\n"
    "one line to the next; cd takes host paths, ~, - and DOS paths such as C:\\TMP\n"
    "(with the drives of KESTA_DRIVES). Built in as in DOS, in any case: D: (a drive),\n"
    "CLS, SET (list), SET NAME=value (SET NAME= removes), VER, EXIT [N].\n"
    "\n"
    "Report bugs to <" KESTA_BUG_ADDRESS ">.\n";

std::string current_folder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

volatile sig_atomic_t prompt_interrupted = 0;

void interrupt_prompt(int) { prompt_interrupted = 1; }

// The longest line the shell takes, its LF not counted. A longer one is
// refused whole: running a cut-off piece of it could do anything.
constexpr int MaxLineBytes = 4095;

enum class LineRead { Line, TooLong, Interrupted, End };

// Reads one line from a standard input that is no terminal, without its LF.
// The rest of a line that is too long is read and dropped.
LineRead read_plain_line(std::string& line) {
    line.clear();
    bool too_long = false;
    for (;;) {
        int c = getc(stdin);
        if (c == EOF) {
            if (prompt_interrupted && ferror(stdin)) {
                prompt_interrupted = 0;
                clearerr(stdin);
                return LineRead::Interrupted;
            }
            if (too_long) return LineRead::TooLong;
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') return too_long ? LineRead::TooLong : LineRead::Line;
        if (line.size() < static_cast<size_t>(MaxLineBytes))
            line.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
}

// Ctrl-C or Ctrl-\ at the terminal's prompt: the line typed so far goes and a
// fresh prompt comes, as in any shell; the shell itself stays.
void interrupt_terminal_prompt(int) {
    prompt_interrupted = 1;
    if (write(1, "\n", 1) < 0) {
    }
    discard_edited_line();
}

// Reads one line at the terminal through readline: editing and history.
LineRead read_terminal_line(std::string& line, const std::string& prompt) {
    char* got = edit_line(prompt.c_str());
    if (got == nullptr) return LineRead::End;
    line = got;
    free(got);
    if (line.size() > static_cast<size_t>(MaxLineBytes)) return LineRead::TooLong;
    if (line.find_first_not_of(" \t") != std::string::npos) remember_line(line.c_str());
    return LineRead::Line;
}

// The history file: KESTA_CMD_HISTORY, else ~/.kesta_cmd_history; an empty
// KESTA_CMD_HISTORY keeps history for the session alone.
std::string history_file() {
    const char* named = getenv("KESTA_CMD_HISTORY");
    if (named != nullptr) return named;
    const char* home = getenv("HOME");
    return home && *home ? std::string(home) + "/.kesta_cmd_history" : std::string();
}

// "exit" or "exit N": true with the status to leave with.
bool exit_request(const std::string& line, int last, int* status) {
    if (is_exit_command(line)) {
        *status = last;
        return true;
    }
    std::vector<std::string> words = split_words(line);
    if (words.size() != 2 || !is_exit_command(words[0])) return false;
    char* end = nullptr;
    long value = strtol(words[1].c_str(), &end, 10);
    if (end == words[1].c_str() || *end != '\0') return false;
    *status = static_cast<int>(value & 0xFF);
    return true;
}

int interactive(ShellState& state) {
    bool terminal = isatty(0) == 1;
    std::string history;
    if (terminal) {
        history = history_file();
        const char* why = "";
        if (!load_line_editor(history.empty() ? nullptr : history.c_str(), &why)) {
            fprintf(stderr, "kesta-cmd: no line editing (%s): lines are read as typed\n", why);
            terminal = false;
        }
    }
    struct sigaction prompt;
    memset(&prompt, 0, sizeof prompt);
    prompt.sa_handler = terminal ? interrupt_terminal_prompt : interrupt_prompt;
    sigemptyset(&prompt.sa_mask);
    sigaction(SIGINT, &prompt, nullptr);
    sigaction(SIGQUIT, &prompt, nullptr);
    int leave_with = 0;
    std::string line;
    for (;;) {
        LineRead got;
        if (terminal) {
            // The folder's name is shown as the terminal's own text, never as control bytes.
            printf("\n");
            fflush(stdout);
            got = read_terminal_line(line, escaped(current_folder()) + ">");
        } else {
            got = read_plain_line(line);
        }
        if (got == LineRead::Interrupted) continue;
        if (got == LineRead::End) {
            if (terminal) putchar('\n');
            leave_with = state.last_status;
            break;
        }
        if (got == LineRead::TooLong) {
            fprintf(stderr, "kesta-cmd: line too long (more than %d bytes), not run\n", MaxLineBytes);
            state.last_status = 1;
            continue;
        }
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (exit_request(line, state.last_status, &leave_with)) break;
        if (split_words(line).empty()) continue;
        run_line(state, line);
    }
    if (terminal && !history.empty()) save_line_history(history.c_str());
    return leave_with;
}

}  // namespace

int main(int argc, char** argv) {
    open_closed_standard_files();
    // Readline edits and measures the line in the terminal's characters.
    setlocale(LC_CTYPE, "");
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(Usage, stdout);
        return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        fputs("kesta-cmd (Menu Kesta) " KESTA_VERSION "\n", stdout);
        return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    }
    bool once = argc >= 2 && (strcmp(argv[1], "/C") == 0 || strcmp(argv[1], "/c") == 0);
    if (argc >= 2 && !once) {
        fprintf(stderr, "kesta-cmd: %s %s (kesta-cmd --help shows the usage)\n",
                argv[1][0] == '-' ? "unknown option" : "unknown argument", escaped(argv[1]).c_str());
        return 2;
    }
    ShellState state;
    start_session(state, !once);
    int status = 0;
    if (once) {
        std::string line;
        for (int i = 2; i < argc; ++i) {
            if (i > 2) line += ' ';
            line += argv[i];
        }
        if (exit_request(line, 0, &status)) {
            // EXIT [N] leaves with N, or 0, as the shell's exit does.
        } else if (!split_words(line).empty()) {
            state.last_line = true;
            status = run_line(state, line);
        }
        // Nothing follows the line: the session's copy of the environment
        // goes with the process, not entry by entry.
        end_session(state);
        exit(status);
    } else {
        status = interactive(state);
    }
    end_session(state);
    return status;
}
