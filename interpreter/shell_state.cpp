// kesta-cmd's state between lines, its "cd", and running a line.
#include "interpreter/shell_state.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interpreter/command_line.h"
#include "platform/host/child_process.h"
#include "platform/terminal/drives.h"
#include "codepage/shown_text.h"
#include "codepage/cp437_text.h"

extern char** environ;

namespace {

std::string current_folder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string single_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(&s[0]);
    out.push_back(nullptr);
    return out;
}

// Starts argv with the state's environment and waits for it, the child
// taking Ctrl-C and Ctrl-\ as with any shell. It shares kesta-cmd's process
// group: kesta-cmd is the job of whoever started it.
int run_program(ShellState& state, std::vector<std::string> arguments) {
    std::vector<std::string> environment = state.environment;
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    static const int Defaults[] = {SIGINT, SIGQUIT};
    ChildLaunch launch;
    launch.Program = arguments[0] == "kesta-cmd" ? "/bin/sh" : arguments[0].c_str();
    launch.Arguments = argv.data();
    launch.Environment = envp.data();
    launch.DefaultSignals = Defaults;
    launch.DefaultSignalCount = 2;
    KeyboardSignals keyboard;
    ignore_keyboard_signals(&keyboard);
    pid_t child = -1;
    const int failure = start_child(launch, &child);
    int status = 0;
    if (child < 0) {
        fprintf(stderr, "kesta-cmd: cannot start a program: %s\n", strerror(failure));
        status = 126 << 8;
    } else {
        wait_for_child(child, &status, 0);
        if (failure != 0) {
            fprintf(stderr, "kesta-cmd: %s: %s\n", escaped(arguments[0]).c_str(), strerror(failure));
            status = (failure == ENOENT ? 127 : 126) << 8;
        }
    }
    restore_keyboard_signals(keyboard);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Reads back the environment the shell left; an empty file (the shell was
// killed, or replaced by exec) leaves the state as it was.
void take_over_environment(ShellState& state) {
    int fd = open(state.state_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string data;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(got));
    close(fd);
    if (data.empty() || data.back() != '\0') return;
    std::vector<std::string> environment;
    size_t at = 0;
    while (at < data.size()) {
        size_t end = data.find('\0', at);
        std::string entry = data.substr(at, end - at);
        at = end + 1;
        if (entry.compare(0, 6, "kesta_") == 0 || entry.find('=') == std::string::npos) continue;
        environment.push_back(entry);
    }
    state.environment = environment;
    // The shell's "cd" moves the session too.
    const char* pwd = state_variable(state, "PWD");
    if (pwd != nullptr && current_folder() != pwd && chdir(pwd) != 0) {
        set_state_variable(state, "PWD", current_folder());
    }
}

int run_in_shell(ShellState& state, const std::string& line) {
    if (truncate(state.state_file.c_str(), 0) != 0) {
    }
    // $0 is "kesta-cmd", so that the shell's messages name it; the line comes
    // as $1 and goes through eval, so that nothing in it (an open quote, a
    // here-document) can reach the lines that save the state.
    std::string script =
        "kesta_save() { set +a; unset kesta_line; command -p env -0 > " + single_quoted(state.state_file) +
        "; exit \"$1\"; }\n"
        "trap 'kesta_save $?' EXIT\n"
        "kesta_line=$1; shift\n"
        "set -a\n"
        "(exit " + std::to_string(state.last_status) + ")\n"
        "eval \"$kesta_line\"\n";
    int status = run_program(state, {"kesta-cmd", "-c", script, "kesta-cmd", line});
    take_over_environment(state);
    return status;
}

// The folder a DOS path names, through the menu's drive rules: C: is "/",
// KESTA_DRIVES adds drives, the current folder is the current directory of
// its drive, names match without regard to case.
bool resolve_dos_folder(const ShellState& state, const std::string& path, std::string& host,
                        std::string& error) {
    DriveTable table;
    set_up_drives(&table, state_variable(state, "KESTA_DRIVES"));
    choose_home(&table, current_folder());
    std::string bytes, reason;
    if (!utf8_to_cp437_text(path, bytes, reason)) bytes = path;
    HostPath found;
    int16_t code = resolve_dos_path(table, reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<int>(bytes.size()), PathKind::Directory, &found);
    if (code == 0) {
        host = found.Host;
        return true;
    }
    error = names_missing_drive(table, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()))
                ? "no such drive (KESTA_DRIVES sets up drives besides C:)" : "No such file or directory";
    return false;
}

bool is_dos_path(const std::string& path) {
    bool drive = path.size() >= 2 && path[1] == ':' &&
                 ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive || path.find('\\') != std::string::npos;
}

std::string home_of(const ShellState& state, const std::string& user) {
    if (user.empty()) {
        const char* home = state_variable(state, "HOME");
        if (home != nullptr) return home;
        struct passwd* pw = getpwuid(getuid());
        return pw ? pw->pw_dir : "";
    }
    struct passwd* pw = getpwnam(user.c_str());
    return pw ? pw->pw_dir : "";
}

// The argument text of cd with its quotes taken off: '...' and "..." hold
// anything but their own quote; blanks between words are kept as typed.
bool unquote(const std::string& text, std::string& out) {
    out.clear();
    char quote = 0;
    for (char c : text) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            else out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return quote == 0;
}

}  // namespace

bool start_session(ShellState& state) {
    state.environment.clear();
    for (char** e = environ; *e != nullptr; ++e) state.environment.push_back(*e);
    set_state_variable(state, "PWD", current_folder());
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kesta-cmd-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    close(fd);
    state.state_file = name.data();
    return true;
}

void end_session(ShellState& state) {
    if (!state.state_file.empty()) unlink(state.state_file.c_str());
    state.state_file.clear();
}

const char* state_variable(const ShellState& state, const std::string& name) {
    for (const std::string& entry : state.environment)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return entry.c_str() + name.size() + 1;
    return nullptr;
}

void set_state_variable(ShellState& state, const std::string& name, const std::string& value) {
    for (std::string& entry : state.environment) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
            entry = name + "=" + value;
            return;
        }
    }
    state.environment.push_back(name + "=" + value);
}

bool change_folder(ShellState& state, const std::string& line, int* status) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.size() < start + 2) return false;
    if ((line[start] != 'c' && line[start] != 'C') || (line[start + 1] != 'd' && line[start + 1] != 'D'))
        return false;
    size_t after = start + 2;
    // "cd", "cd DIR", and DOS's "cd..", "cd\": what follows is a blank, a dot or a separator.
    if (after < line.size() && line[after] != ' ' && line[after] != '\t' && line[after] != '.' &&
        line[after] != '\\' && line[after] != '/')
        return false;
    std::string rest = line.substr(after);
    // Anything a shell would expand or join to more, outside quotes, is the shell's to do.
    char open_quote = 0;
    for (char c : rest) {
        if (open_quote != 0) {
            if (c == open_quote) open_quote = 0;
        } else if (c == '"' || c == '\'') {
            open_quote = c;
        } else if (strchr("|&;<>()$`*?[]\n", c) != nullptr) {
            return false;
        }
    }
    size_t first = rest.find_first_not_of(" \t");
    size_t last = rest.find_last_not_of(" \t\r");
    std::string raw = first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
    std::string target;
    if (!unquote(raw, target)) {
        fprintf(stderr, "kesta-cmd: cd: a quote is not closed\n");
        *status = state.last_status = 1;
        return true;
    }
    bool show = false;
    std::string host;
    std::string error;
    if (raw.empty()) {
        host = home_of(state, "");
    } else if (target == "-") {
        const char* old = state_variable(state, "OLDPWD");
        if (old == nullptr) {
            fprintf(stderr, "kesta-cmd: cd: no previous folder (OLDPWD is not set)\n");
            *status = state.last_status = 1;
            return true;
        }
        host = old;
        show = true;
    } else if (raw[0] == '~') {
        // "~" and "~user" expand when not quoted, as in a shell.
        size_t slash = target.find('/');
        std::string user = target.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        std::string home = home_of(state, user);
        host = home.empty() ? target : home + (slash == std::string::npos ? "" : target.substr(slash));
    } else if (is_dos_path(target)) {
        if (!resolve_dos_folder(state, target, host, error)) host.clear();
    } else {
        host = target;
    }
    int result = 0;
    if (host.empty() && error.empty()) error = "no home folder (HOME is not set)";
    if (error.empty() && chdir(host.c_str()) != 0) {
        error = strerror(errno);
        // A name that is not there as typed is looked for without regard to
        // case, as DOS would.
        std::string found, ignored;
        if (errno == ENOENT && !is_dos_path(target) && resolve_dos_folder(state, target, found, ignored) &&
            chdir(found.c_str()) == 0)
            error.clear();
    }
    if (!error.empty()) {
        fprintf(stderr, "kesta-cmd: cd: %s: %s\n", escaped(raw.empty() ? host : target).c_str(), error.c_str());
        result = 1;
    } else {
        const char* pwd = state_variable(state, "PWD");
        set_state_variable(state, "OLDPWD", pwd ? pwd : host);
        set_state_variable(state, "PWD", current_folder());
        if (show) printf("%s\n", as_glyphs(current_folder()).c_str());
        fflush(stdout);
    }
    *status = state.last_status = result;
    return true;
}

int run_line(ShellState& state, const std::string& line) {
    int status = 0;
    if (change_folder(state, line, &status)) return status;
    const char* path = state_variable(state, "PATH");
    std::vector<std::string> arguments =
        command_arguments(line, current_folder(), path ? path : "/usr/local/bin:/usr/bin:/bin");
    bool to_shell = arguments.size() == 3 && arguments[0] == "/bin/sh" && arguments[1] == "-c";
    status = to_shell ? run_in_shell(state, line) : run_program(state, arguments);
    state.last_status = status;
    return status;
}
