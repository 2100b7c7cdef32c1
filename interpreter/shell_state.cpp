// kesta-cmd's state between lines, its "cd", and running a line.
#include "interpreter/shell_state.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interpreter/cd_argument.h"
#include "interpreter/command_line.h"
#include "interpreter/dos_words.h"
#include "interpreter/shell_report.h"
#include "platform/host/child_process.h"
#include "platform/host/drives.h"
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

// execve's argument and environment arrays; execve reads the strings only.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Starts argv with the state's environment and waits for it, the child
// taking Ctrl-C and Ctrl-\ as with any shell. It shares kesta-cmd's process
// group: kesta-cmd is the job of whoever started it.
int run_program(const ShellState& state, const std::vector<std::string>& arguments) {
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(state.environment);
    static const int Defaults[] = {SIGINT, SIGQUIT};
    const char* program = arguments[0] == "kesta-cmd" ? "/bin/sh" : arguments[0].c_str();
    if (state.last_line) {
        // Nothing of kesta-cmd is left to run after the line: one process
        // fewer between the menu's key and the program.
        for (int number : Defaults) signal(number, SIG_DFL);
        fflush(nullptr);
        execve(program, argv.data(), envp.data());
        const int failure = errno;
        fprintf(stderr, "kesta-cmd: %s: %s\n", escaped(arguments[0]).c_str(), strerror(failure));
        return failure == ENOENT ? 127 : 126;
    }
    ChildLaunch launch;
    launch.Program = program;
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

// Reads back what the shell left in the report file: its environment, its
// file mode mask and its folder. No report (the shell was killed, or
// replaced by exec) leaves the state as it was. The folder moves only with
// the shell's own folder, never with an assignment to PWD, and PWD is then
// that folder.
void take_over_report(ShellState& state) {
    std::string data;
    char buffer[65536];
    ssize_t got;
    off_t offset = 0;
    while ((got = pread(state.report_fd, buffer, sizeof buffer, offset)) > 0) {
        data.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    ShellReport report;
    if (!parse_shell_report(data, report)) return;
    if (!report.folder.empty() && current_folder() != report.folder && chdir(report.folder.c_str()) != 0) {
        fprintf(stderr, "kesta-cmd: cannot follow the shell to %s: %s\n", escaped(report.folder).c_str(),
                strerror(errno));
    }
    umask(static_cast<mode_t>(report.mask));
    if (!report.environment_read) {
        if (report.environment_status == 126)
            fprintf(stderr, "kesta-cmd: the variables this line left are too large to pass to a program: "
                            "they are not kept\n");
        else
            fprintf(stderr, "kesta-cmd: the variables this line left could not be read: they are not kept\n");
    }
    state.environment = environment_after(state.environment, report, current_folder());
}

int run_in_shell(ShellState& state, const std::string& line) {
    // $0 is "kesta-cmd", so that the shell's messages name it; the line comes
    // as $1 and goes through eval, so that nothing in it (an open quote, a
    // here-document) can reach the commands that save the state. The shift
    // inside eval leaves the line no positional parameters and the script no
    // variable of its own; "(exit N)" gives the line the status before it.
    std::string script;
    if (state.report_fd >= 0) {
        if (ftruncate(state.report_fd, 0) != 0) {
        }
        script += "trap " + single_quoted(report_commands(state.report_path)) + " EXIT\n";
    }
    script += "set -a\n"
              "eval \"shift; (exit " + std::to_string(state.last_status) + "); $1\"\n";
    int status = run_program(state, {"kesta-cmd", "-c", script, "kesta-cmd", line});
    if (state.report_fd >= 0) take_over_report(state);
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

// A file with no name in any folder: a memfd, else an unlinked file in
// TMPDIR or /tmp. -1 when there is none.
int unnamed_file() {
    int fd = memfd_create("kesta-cmd-state", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    std::vector<std::string> folders;
    const char* base = getenv("TMPDIR");
    if (base != nullptr && *base != '\0') folders.push_back(base);
    folders.push_back("/tmp");
    for (const std::string& folder : folders) {
        fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        std::string pattern = folder + "/kesta-cmd-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            unlink(name.data());
            return fd;
        }
    }
    return -1;
}

// After a move to host: OLDPWD is where the session was, PWD where it is.
void moved(ShellState& state, const std::string& host) {
    const char* pwd = state_variable(state, "PWD");
    set_state_variable(state, "OLDPWD", pwd ? pwd : host);
    set_state_variable(state, "PWD", current_folder());
}

// "D:": the drive's folder, found as "cd D:" finds it.
int change_drive(ShellState& state, char letter) {
    const std::string drive = std::string(1, letter) + ":";
    std::string host, error;
    if (resolve_dos_folder(state, drive, host, error)) {
        if (chdir(host.c_str()) == 0) {
            moved(state, host);
            return 0;
        }
        error = strerror(errno);
    }
    fprintf(stderr, "kesta-cmd: %s: %s\n", drive.c_str(), error.c_str());
    return 1;
}

// CLS: at a terminal, the cursor home and the screen erased (ANSI, which
// every terminal kesta runs on reads); to a file or a pipe it writes nothing,
// so that no control bytes land in a log.
int clear_screen() {
    if (isatty(1) != 1) return 0;
    fputs("\x1b[H\x1b[2J", stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}

// SET alone: the session's variables as NAME=value lines, in the order the
// environment holds them, as DOS lists them. At a terminal each line is
// shown escaped, so that a value cannot drive the terminal; elsewhere the
// bytes go as they are, for a program to read.
int list_variables(const ShellState& state) {
    const bool terminal = isatty(1) == 1;
    for (const std::string& entry : state.environment) {
        const std::string shown = terminal ? escaped(entry) : entry;
        fwrite(shown.data(), 1, shown.size(), stdout);
        putchar('\n');
    }
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}

// SET NAME=value sets NAME for the programs and lines that follow, as
// "export NAME=value" would; SET NAME= removes it.
void set_variable(ShellState& state, const std::string& name, const std::string& value) {
    if (!value.empty()) {
        set_state_variable(state, name, value);
        return;
    }
    std::vector<std::string>& environment = state.environment;
    for (size_t i = 0; i < environment.size();) {
        const std::string& entry = environment[i];
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            environment.erase(environment.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

int show_version() {
    fputs("kesta-cmd (Menu Kesta) " KESTA_VERSION ", the DOS command interpreter on Linux\n", stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}

// Carries out a DOS word; false when line holds none.
bool run_dos_word(ShellState& state, const std::string& line, int* status) {
    DosWord word = read_dos_word(line);
    switch (word.kind) {
        case DosWord::None: return false;
        case DosWord::ShellSet: *status = run_in_shell(state, line); break;
        case DosWord::Drive: *status = change_drive(state, word.drive); break;
        case DosWord::Cls: *status = clear_screen(); break;
        case DosWord::SetList: *status = list_variables(state); break;
        case DosWord::SetValue:
            set_variable(state, word.name, word.value);
            *status = 0;
            break;
        case DosWord::Ver: *status = show_version(); break;
    }
    state.last_status = *status;
    return true;
}

}  // namespace

void start_session(ShellState& state, bool lines) {
    state.environment.clear();
    size_t count = 0;
    while (environ[count] != nullptr) ++count;
    state.environment.reserve(count + 1);
    for (char** e = environ; *e != nullptr; ++e) state.environment.emplace_back(*e);
    set_state_variable(state, "PWD", current_folder());
    if (!lines) return;  // "/C text": nothing comes after the line to carry anything to
    state.report_fd = unnamed_file();
    const char* why = "no file for it can be made";
    if (state.report_fd >= 0) {
        // The shell reaches the file through /proc. Where that opens no file,
        // or another one (a /proc of another PID namespace), there is no report.
        state.report_path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(state.report_fd);
        int test = open(state.report_path.c_str(), O_WRONLY | O_CLOEXEC);
        struct stat ours, opened;
        bool same = test >= 0 && fstat(test, &opened) == 0 && fstat(state.report_fd, &ours) == 0 &&
                    ours.st_dev == opened.st_dev && ours.st_ino == opened.st_ino;
        if (test >= 0) close(test);
        if (same) return;
        why = "/proc cannot open it";
        close(state.report_fd);
        state.report_fd = -1;
        state.report_path.clear();
    }
    fprintf(stderr, "kesta-cmd: no private file for the shell's state (%s): what a shell line sets lasts "
                    "for that line only\n", why);
}

void end_session(ShellState& state) {
    if (state.report_fd >= 0) close(state.report_fd);
    state.report_fd = -1;
    state.report_path.clear();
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
    CdArgument cd = read_cd_line(line);
    if (cd.kind == CdArgument::NotCd || cd.kind == CdArgument::ForShell) return false;
    if (cd.kind == CdArgument::OpenQuote) {
        fprintf(stderr, "kesta-cmd: cd: a quote is not closed\n");
        *status = state.last_status = 1;
        return true;
    }
    const std::string& target = cd.text;
    bool show = false;
    std::string host;
    std::string error;
    if (!cd.given) {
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
    } else if (cd.tilde) {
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
        fprintf(stderr, "kesta-cmd: cd: %s: %s\n", escaped(cd.given ? target : host).c_str(), error.c_str());
        result = 1;
    } else {
        moved(state, host);
        if (show) printf("%s\n", escaped(current_folder()).c_str());
        fflush(stdout);
    }
    *status = state.last_status = result;
    return true;
}

int run_line(ShellState& state, const std::string& line) {
    int status = 0;
    if (run_dos_word(state, line, &status) || change_folder(state, line, &status)) return status;
    const char* path = state_variable(state, "PATH");
    std::string passed_over, why;
    std::vector<std::string> arguments = command_arguments(
        line, current_folder(), path ? path : "/usr/local/bin:/usr/bin:/bin", &passed_over, &why);
    if (!passed_over.empty())
        fprintf(stderr, "kesta-cmd: warning: %s passed over (%s): the name is looked up on PATH only\n",
                escaped(passed_over).c_str(), why.c_str());
    bool to_shell = arguments.size() == 3 && arguments[0] == "/bin/sh" && arguments[1] == "-c";
    status = to_shell ? run_in_shell(state, line) : run_program(state, arguments);
    state.last_status = status;
    return status;
}
