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

// candidate in folder: its exact name first, else an entry that matches without case.
std::string find_in_folder(const std::string& folder, const std::string& candidate) {
    std::string found = find_folder_entry(folder, candidate);
    if (found.empty()) return std::string();
    std::string path = in_folder(folder, found);
    return is_executable_file(path) ? path : std::string();
}

}  // namespace

bool has_shell_metacharacters(const std::string& line) {
    return line.find_first_of("|&;<>()$`\\\"'*?[]#~=\n") != std::string::npos;
}

std::string first_word(const std::string& line, std::string* rest) {
    size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !is_blank(line[end]) && line[end] != '/') ++end;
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

std::string find_program(const std::string& name, const std::string& directory,
                         const std::string& search_path) {
    if (name.empty() || name == "." || name == "..") return std::string();
    std::vector<std::string> folders{directory};
    size_t start = 0;
    while (start <= search_path.size()) {
        size_t end = search_path.find(':', start);
        if (end == std::string::npos) end = search_path.size();
        std::string folder = search_path.substr(start, end - start);
        folders.push_back(folder.empty() ? directory : folder);
        start = end + 1;
    }
    const char* suffixes[] = {"", ".COM", ".EXE", ".BAT"};
    for (const std::string& folder : folders)
        for (const char* suffix : suffixes) {
            std::string found = find_in_folder(folder, name + suffix);
            if (!found.empty()) return found;
        }
    return std::string();
}

std::vector<std::string> command_arguments(const std::string& line, const std::string& directory,
                                           const std::string& search_path) {
    if (!has_shell_metacharacters(line)) {
        std::string rest;
        std::string program = find_program(first_word(line, &rest), directory, search_path);
        if (!program.empty()) {
            std::vector<std::string> arguments{program};
            for (std::string& word : split_words(rest)) arguments.push_back(word);
            return arguments;
        }
    }
    return {"/bin/sh", "-c", line};
}

bool is_exit_command(const std::string& line) {
    std::vector<std::string> words = split_words(line);
    return words.size() == 1 && same_name_ignoring_case(words[0].c_str(), "exit");
}
