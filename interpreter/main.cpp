// kesta-cmd: the command interpreter the menu starts. "/C text" runs text once; no arguments is a shell.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/standard_files.h"
#include "interpreter/command_line.h"
#include "tools/common/shown_text.h"

namespace {

std::string current_folder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// Runs the line and returns its exit status (128 + the signal for a killed child).
int run_line(const std::string& line) {
    const char* path = getenv("PATH");
    std::vector<std::string> arguments =
        command_arguments(line, current_folder(), path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    // Like a shell, the interpreter lets its child take Ctrl-C and Ctrl-\.
    struct sigaction ignore, old_interrupt, old_quit;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &old_interrupt, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        execv(argv[0], argv.data());
        fprintf(stderr, "kesta-cmd: %s: %s\n", escaped(argv[0]).c_str(), strerror(errno));
        _exit(127);
    }
    int status = 0;
    if (child < 0) {
        fprintf(stderr, "kesta-cmd: cannot start a program: %s\n", strerror(errno));
        status = 126 << 8;
    } else {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// "cd" has to change this process's folder, so the shell cannot do it for us.
bool change_folder(const std::string& line, int* status) {
    std::vector<std::string> words = split_words(line);
    if (words.empty() || (words[0] != "cd" && words[0] != "CD")) return false;
    if (words.size() > 2) return false;  // leave odd forms to /bin/sh
    const char* target = words.size() == 2 ? words[1].c_str() : getenv("HOME");
    if (target == nullptr || chdir(target) != 0) {
        fprintf(stderr, "kesta-cmd: cd: %s: %s\n", escaped(target ? target : "").c_str(), strerror(errno));
        *status = 1;
    } else {
        *status = 0;
    }
    return true;
}

volatile sig_atomic_t prompt_interrupted = 0;

void interrupt_prompt(int) { prompt_interrupted = 1; }

// The longest line the shell takes, its LF not counted. A longer one is
// refused whole: running a cut-off piece of it could do anything.
constexpr int MaxLineBytes = 4095;

enum class LineRead { Line, TooLong, Interrupted, End };

// Reads one line from standard input into line, without its LF. The rest of a
// line that is too long is read and dropped; so is what was typed before a
// Ctrl-C or Ctrl-\ at the prompt.
LineRead read_line(std::string& line) {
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

int interactive() {
    // Ctrl-C and Ctrl-\ at the prompt drop the line being typed, as in any shell;
    // they do not leave the shell (only exit does). No SA_RESTART: the read ends.
    struct sigaction prompt;
    memset(&prompt, 0, sizeof prompt);
    prompt.sa_handler = interrupt_prompt;
    sigemptyset(&prompt.sa_mask);
    sigaction(SIGINT, &prompt, nullptr);
    sigaction(SIGQUIT, &prompt, nullptr);
    int status = 0;
    std::string line;
    for (;;) {
        // The folder's name is shown as the menu shows names, never as control bytes.
        printf("\n%s>", as_glyphs(current_folder()).c_str());
        fflush(stdout);
        LineRead got = read_line(line);
        if (got == LineRead::Interrupted) continue;
        if (got == LineRead::End) {
            putchar('\n');
            return status;
        }
        if (got == LineRead::TooLong) {
            fprintf(stderr, "kesta-cmd: line too long (more than %d bytes), not run\n", MaxLineBytes);
            status = 1;
            continue;
        }
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (is_exit_command(line)) return status;
        if (split_words(line).empty()) continue;
        if (!change_folder(line, &status)) status = run_line(line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    open_closed_standard_files();
    if (argc >= 2 && (strcmp(argv[1], "/C") == 0 || strcmp(argv[1], "/c") == 0)) {
        std::string line;
        for (int i = 2; i < argc; ++i) {
            if (i > 2) line += ' ';
            line += argv[i];
        }
        if (split_words(line).empty()) return 0;
        return run_line(line);
    }
    if (argc >= 2) {
        fprintf(stderr, "usage: kesta-cmd [/C command]\n");
        return 2;
    }
    return interactive();
}
