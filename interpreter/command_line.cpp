// How kesta-cmd reads a command line.
#include "interpreter/command_line.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/folder_lookup.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_executable_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string in_folder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Why the program at path, found in the current folder, may have been put
// there by someone else; empty when only this user, root or the folder's
// owner can have.
std::string distrust(const std::string& path, const std::string& folder) {
    struct stat place, link, file;
    if (stat(folder.empty() ? "." : folder.c_str(), &place) != 0 || lstat(path.c_str(), &link) != 0 ||
        stat(path.c_str(), &file) != 0)
        return "it cannot be examined";
    if (place.st_mode & S_IWOTH) return "every user may write to its folder";
    if (file.st_mode & S_IWOTH) return "every user may write to it";
    const uid_t user = geteuid();
    for (uid_t owner : {link.st_uid, file.st_uid})
        if (owner != user && owner != 0 && owner != place.st_uid) return "it belongs to another user";
    return std::string();
}

// DOS switches after a program name: "/a", "/b:3", "/-p", one after another.
bool reads_as_switches(const std::string& text) {
    if (text.empty() || text[0] != '/') return false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('/', at + 1);
        if (end == std::string::npos) end = text.size();
        if (end == at + 1) return false;  // "//" or a "/" at the end
        for (size_t i = at + 1; i < end; ++i) {
            char c = text[i];
            bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ':' || c == '-' || c == '+' || c == '_';
            if (!fits) return false;
        }
        at = end;
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool has_shell_metacharacters(const std::string& line) {
    return line.find_first_of("|&;<>()$`\\\"'*?[]#~=\n") != std::string::npos;
}

std::string first_word(const std::string& line, std::string* rest) {
    size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !is_blank(line[end])) ++end;
    *rest = line.substr(end);
    return line.substr(start, end - start);
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_blank(text[at])) ++at;
        size_t start = at;
        while (at < text.size() && !is_blank(text[at])) ++at;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

std::string find_program(const std::string& name, const std::string& directory, const std::string& search_path,
                         std::string* passed_over, std::string* why) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::string();
    struct Folder {
        std::string path;
        bool current;
    };
    std::vector<Folder> folders{{directory, true}};
    size_t start = 0;
    while (start <= search_path.size()) {
        size_t end = search_path.find(':', start);
        if (end == std::string::npos) end = search_path.size();
        std::string folder = search_path.substr(start, end - start);
        if (folder.empty() || folder == ".") folders.push_back({directory, true});
        else folders.push_back({folder, false});
        start = end + 1;
    }
    // Each candidate by its exact name first, else an entry that matches it
    // without case; one listing of each folder serves all four.
    const std::string candidates[] = {name, name + ".COM", name + ".EXE", name + ".BAT"};
    std::string entries[4];
    for (const Folder& folder : folders) {
        find_folder_entries(folder.path, candidates, 4, entries);
        for (const std::string& entry : entries) {
            if (entry.empty()) continue;
            std::string found = in_folder(folder.path, entry);
            if (!is_executable_file(found)) continue;
            if (folder.current) {
                std::string reason = distrust(found, folder.path);
                if (!reason.empty()) {
                    if (passed_over != nullptr && passed_over->empty()) {
                        *passed_over = found;
                        if (why != nullptr) *why = reason;
                    }
                    continue;
                }
            }
            return found;
        }
    }
    return std::string();
}

std::vector<std::string> command_arguments(const std::string& line, const std::string& directory,
                                           const std::string& search_path, std::string* passed_over,
                                           std::string* why) {
    if (!has_shell_metacharacters(line)) {
        std::string rest;
        std::string word = first_word(line, &rest);
        std::string switches;
        size_t slash = word.find('/');
        if (slash != std::string::npos) {
            // "test/run.sh" is a path; "TALVERN/scrsave/mo" a program and its switches.
            std::string head = word.substr(0, slash);
            switches = word.substr(slash);
            if (head.empty() || exists(in_folder(directory, word)) || is_folder(in_folder(directory, head)) ||
                !reads_as_switches(switches))
                return {"/bin/sh", "-c", line};
            word = head;
        }
        std::string program = find_program(word, directory, search_path, passed_over, why);
        if (!program.empty()) {
            std::vector<std::string> arguments{program};
            if (!switches.empty()) arguments.push_back(switches);
            for (std::string& w : split_words(rest)) arguments.push_back(w);
            return arguments;
        }
    }
    return {"/bin/sh", "-c", line};
}

bool is_exit_command(const std::string& line) {
    std::vector<std::string> words = split_words(line);
    return words.size() == 1 && same_name_ignoring_case(words[0].c_str(), "exit");
}
