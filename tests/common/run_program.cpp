// Running built programs from the tests, on pipes or on a pseudo-terminal.
#include "run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int status_of(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

void drain(int fd, std::string& into) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) into.append(buffer, static_cast<size_t>(got));
}

}  // namespace

// In the child, before exec: the limits, then the other user. Returns false
// when one could not be set, and the child then ends with status 125.
static bool set_up_child(const ChildSetup& setup) {
    struct Limit {
        int resource;
        long long bytes;
    };
    for (const Limit& limit : {Limit{RLIMIT_FSIZE, setup.file_size_limit}, Limit{RLIMIT_AS, setup.memory_limit}}) {
        if (limit.bytes < 0) continue;
        struct rlimit r;
        r.rlim_cur = r.rlim_max = static_cast<rlim_t>(limit.bytes);
        if (setrlimit(limit.resource, &r) != 0) return false;
    }
    if (setup.user != static_cast<uid_t>(-1)) {
        gid_t group = static_cast<gid_t>(setup.user);
        if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(setup.user) != 0) return false;
    }
    return true;
}

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& folder, const std::string& input, const ChildSetup& setup) {
    TempFolder capture("run");
    std::string out_path = capture.at("out");
    std::string err_path = out_path + ".err";
    std::string in_path = out_path + ".in";
    write_file(in_path, input);
    std::vector<char*> argv = argv_of(program, args);
    pid_t child = fork();
    if (child == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!set_up_child(setup)) _exit(125);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    ProgramResult result;
    result.status = status_of(raw);
    if (WIFSIGNALED(raw)) result.signal = WTERMSIG(raw);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

ProgramResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder, const std::string& keys) {
    std::vector<char*> argv = argv_of(program, args);
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ProgramResult result;
    // Read what the program draws; type the keys once it has had time to start.
    bool typed = false;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        pollfd p = {master, POLLIN, 0};
        int ready = poll(&p, 1, 50);
        if (ready > 0) {
            char buffer[4096];
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) break;
            result.out.append(buffer, static_cast<size_t>(got));
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double elapsed = (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
        if (!typed && elapsed > 0.5) {
            if (!keys.empty() && write(master, keys.data(), keys.size()) < 0) break;
            typed = true;
        }
        if (elapsed > 10) {  // a program that never ends fails the test, not the run
            kill(child, SIGKILL);
            break;
        }
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    drain(master, result.out);
    close(master);
    result.status = status_of(raw);
    return result;
}

uid_t nobody_uid() {
    struct passwd* user = getpwnam("nobody");
    return user != nullptr ? user->pw_uid : 65534;
}

std::string copy_for_every_user(const std::string& program, const std::string& folder) {
    std::string copy = folder + "/" + std::filesystem::path(program).filename().string();
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0755);
    return copy;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void write_file(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* item = readdir(dir)) {
        std::string name = item->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}
