// kesta-home: makes a home folder that the menu runs at once.
#include <dirent.h>
#include <errno.h>
#include <getopt.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codepage/shown_text.h"
#include "tools/common/cli.h"
#include "tools/common/files.h"
#include "tools/home/home_files.h"
#include "tools/page/page_source.h"

namespace {

const char Program[] = "kesta-home";

const char Usage[] =
    "usage: kesta-home new [--force] DIR  make DIR a home that kesta runs at once\n"
    "       kesta-home --help | --version\n"
    "\n"
    "new writes Screen.VX, page 1, MESSAGES.TXT and the show helper into DIR, and\n"
    "TALVERN.exe as a link to the installed talvern (a copy where links cannot be\n"
    "made). DIR is made when it does not exist. A DIR that already holds any of\n"
    "these files or a page file is refused unless --force is given; --force\n"
    "replaces those files and leaves every other file as it is.\n"
    "Exit status: 0 done, 1 failed, 2 a command line that was refused.\n";

// The files new writes, TALVERN.exe last.
const char* const HomeNames[] = {"Screen.VX", "1", "MESSAGES.TXT", "show", "TALVERN.exe"};

int usage_error(const std::string& message) {
    return report(Program, message + " (kesta-home --help shows the usage)", ExitUsage);
}

int fail(const std::string& message) { return report(Program, message, ExitFailure); }

bool is_executable_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string own_folder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    char* slash = strrchr(path, '/');
    if (slash == nullptr) return "";
    *slash = '\0';
    return path;
}

// A program of the package, found as kesta finds kesta-cmd: beside this
// program first (an install puts them all in one bin folder); then where a
// build tree keeps it (in_build, from tools/: "../companion/talvern", "../kesta");
// then on PATH. Absolute, links resolved; "" when there is none. With
// path_only, PATH alone is searched, as the shell would.
std::string find_program(const std::string& name, const std::string& in_build, bool path_only = false) {
    std::vector<std::string> candidates;
    std::string own = path_only ? std::string() : own_folder();
    if (!own.empty()) {
        candidates.push_back(own + "/" + name);
        candidates.push_back(own + "/" + in_build);
    }
    const char* path = getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    size_t at = 0;
    while (at <= folders.size() && !folders.empty()) {
        size_t colon = folders.find(':', at);
        if (colon == std::string::npos) colon = folders.size();
        std::string folder = folders.substr(at, colon - at);
        if (folder.empty()) folder = ".";
        candidates.push_back(folder + "/" + name);
        at = colon + 1;
    }
    for (const std::string& candidate : candidates) {
        if (!is_executable_file(candidate)) continue;
        char resolved[PATH_MAX];
        if (realpath(candidate.c_str(), resolved) != nullptr) return resolved;
    }
    return "";
}

// The command that starts the menu, for the closing hint: "kesta" when PATH
// finds the same kesta that sits beside this program (or none is beside it),
// else the path of the one beside it or in its build tree, quoted for the
// shell when it needs it.
std::string menu_command() {
    std::string kesta = find_program("kesta", "../kesta");
    if (kesta.empty() || kesta == find_program("kesta", "", true)) return "kesta";
    if (kesta.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
        std::string::npos)
        return kesta;
    std::string quoted = "'";
    for (char c : kesta) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The names in folder that a home of its own already holds: the files new
// writes and every page file. Screen.VX and the messages are matched in any
// case, as the menu and TALVERN find them on a case-blind copy.
bool existing_home_files(const std::string& folder, std::vector<std::string>& found, std::string& error) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        error = strerror(errno);
        return false;
    }
    while (dirent* item = readdir(dir)) {
        const char* name = item->d_name;
        bool ours = page_number_of_name(name) != 0;
        for (const char* home_name : HomeNames)
            if (strcasecmp(name, home_name) == 0) ours = true;
        if (ours) found.push_back(name);
    }
    closedir(dir);
    return true;
}

// Makes folder when it is not there yet (its parent must be).
bool ensure_folder(const std::string& folder, std::string& error) {
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = "is not a folder; nothing written";
        return false;
    }
    if (errno != ENOENT || mkdir(folder.c_str(), 0777) != 0) {
        error = strerror(errno);
        return false;
    }
    return true;
}

bool write_file(const std::string& path, const std::string& data, std::string& error) {
    if (!write_output(path, data.data(), data.size(), nullptr, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Gives the helper the execute bits that the umask allows.
bool make_executable(const std::string& path, std::string& error) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;  // a link or device: its own
    mode_t mask = umask(0);
    umask(mask);
    if (chmod(path.c_str(), (st.st_mode | 0111) & ~mask & 07777) != 0) {
        error = path + ": " + strerror(errno);
        return false;
    }
    return true;
}

// TALVERN.exe as a symbolic link to talvern, made under a fresh name and
// renamed into place, so that an old TALVERN.exe (a link to some other
// program, say) is replaced and never written through. Where the file system
// has no links, a copy of the program, replaced whole. how says which:
// "link to" or "copy of".
bool place_talvern(const std::string& folder, const std::string& talvern, std::string& how,
                   std::string& error) {
    std::string path = folder + "/TALVERN.exe";
    int link_errno = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary =
            folder + "/TALVERN.exe.tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (symlink(talvern.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST) continue;
            link_errno = errno;
            break;
        }
        if (rename(temporary.c_str(), path.c_str()) != 0) {
            error = path + ": " + strerror(errno);
            unlink(temporary.c_str());
            return false;
        }
        how = "link to";
        return true;
    }
    if (link_errno != EPERM && link_errno != EOPNOTSUPP && link_errno != ENOSYS) {
        error = path + ": " + strerror(link_errno != 0 ? link_errno : EEXIST);
        return false;
    }
    InputFile program;
    if (!read_input(talvern, program, 16 * 1024 * 1024, error)) {
        error = talvern + ": " + error;
        return false;
    }
    // A link there already would lead the copy into the file it names.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(path.c_str()) != 0) {
        error = path + ": " + strerror(errno);
        return false;
    }
    if (!write_file(path, program.data, error) || !make_executable(path, error)) return false;
    how = "copy of";
    return true;
}

int make_home(const std::string& folder, bool force) {
    std::string error;
    if (!ensure_folder(folder, error)) return fail(folder + ": " + error);
    std::vector<std::string> found;
    if (!existing_home_files(folder, found, error)) return fail(folder + ": " + error);
    if (!found.empty() && !force) {
        std::sort(found.begin(), found.end());
        std::string names;
        for (const std::string& name : found) names += (names.empty() ? "" : ", ") + name;
        return fail(folder + " already holds a home (" + names +
                    "); nothing written (--force replaces its files)");
    }
    PageContents page;
    int number = 0;
    SourceError fault;
    if (!parse_page_source(HomePageSource, page, number, fault))  // the built-in source is checked by the tests
        return fail(source_message("the built-in page 1", fault));
    std::vector<uint8_t> packed = encode_screen(home_screen());
    packed.resize(PackedScreenBytes, 0);
    const std::string base = folder + "/";
    if (!write_file(base + "Screen.VX", std::string(packed.begin(), packed.end()), error) ||
        !write_file(base + "1", std::string(reinterpret_cast<const char*>(&page), sizeof page), error) ||
        !write_file(base + "MESSAGES.TXT", HomeMessages, error) ||
        !write_file(base + "show", HomeShowScript, error) || !make_executable(base + "show", error))
        return fail(error);
    std::string talvern = find_program("talvern", "../companion/talvern");
    std::string report_line = folder + ": Screen.VX, 1, MESSAGES.TXT, show";
    if (talvern.empty()) {
        note(Program, "no talvern beside kesta-home or on PATH, so no TALVERN.exe: the menu runs "
                      "without it, but ! and the function keys do nothing");
    } else {
        std::string how;
        if (!place_talvern(folder, talvern, how, error)) return fail(error);
        report_line += ", TALVERN.exe (" + how + " " + talvern + ")";
    }
    return print_text(Program, escaped(report_line) + "\nStart the menu there: cd " + escaped(folder) +
                                   " && " + escaped(menu_command()) + "\n");
}

enum : int { OptVersion = 256 };

const struct option LongOptions[] = {
    {"force", no_argument, nullptr, 'f'}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OptVersion}, {nullptr, 0, nullptr, 0},
};

int tool_main(int argc, char** argv) {
    std::vector<std::string> words;
    bool force = false, help = false, version = false;
    std::string problem = read_options(argc, argv, "fh", LongOptions, words, [&](int option, const char*) {
        if (option == 'f') force = true;
        if (option == 'h') help = true;
        if (option == OptVersion) version = true;
        return std::string();
    });
    // --help and --version answer as soon as they come: a problem read
    // after them stops nothing.
    if (help) return print_text(Program, std::string(Usage) + "\n" + BugReportLine);
    if (version) return print_version(Program);
    if (!problem.empty()) return usage_error(problem);
    if (words.empty()) return usage_error("no command");
    if (words[0] != "new") return usage_error("unknown command " + words[0]);
    if (words.size() != 2) return usage_error("new takes one folder");
    if (words[1].empty()) return usage_error("the folder's name is empty");
    return make_home(words[1], force);
}

}  // namespace

int main(int argc, char** argv) { return run_tool(Program, argc, argv, tool_main); }
