// kesta-page: writes a menu page file from its source, reads one back, lists a home folder.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/common/cli.h"
#include "tools/common/files.h"
#include "codepage/shown_text.h"
#include "tools/page/page_directory.h"
#include "tools/page/page_source.h"

namespace {

const char Program[] = "kesta-page";

const char Usage[] =
    "usage: kesta-page write SOURCE -o FILE  write a page file from its source\n"
    "                                        (-o FOLDER writes FOLDER/N, N from \"page =\")\n"
    "       kesta-page read FILE             print the source of a page file\n"
    "       kesta-page list [FOLDER]         list the pages of a home folder and their titles\n"
    "       kesta-page --help | --version\n"
    "\n"
    "A SOURCE, FILE or -o of \"-\" is standard input or standard output.\n"
    "write warns about an entry directory that cannot be found from the page's folder\n"
    "with the drives of KESTA_DRIVES, as the menu would look for it.\n"
    "Exit status: 0 done, 1 failed (list: a page the menu cannot load), 2 a command\n"
    "line that was refused.\n";

int usage_error(const std::string& message) {
    return report(Program, message + " (kesta-page --help shows the usage)", ExitUsage);
}

int fail(const std::string& message) { return report(Program, message, ExitFailure); }

std::string name_of(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads a page file's 1530 bytes; too_long says that the file was refused
// for its size, which says nothing about whether the menu loads it.
bool read_page_file(const std::string& path, PageContents& page, size_t& size, bool& too_long,
                    std::string& error) {
    InputFile input;
    too_long = false;
    if (!read_input(path, input, PackedFileBytesMax, error)) {
        too_long = input.too_long;
        if (too_long) error += "; a page file holds 1530";
        return false;
    }
    size = input.data.size();
    if (size < static_cast<size_t>(PageFileBytes)) {
        error = "holds " + std::to_string(size) + " bytes, fewer than the 1530 of a page file";
        return false;
    }
    memcpy(&page, input.data.data(), sizeof page);
    return true;
}

int write_page(const std::string& source, std::string output) {
    InputFile input;
    std::string error;
    if (!read_input(source, input, SourceBytesMax, error)) {
        if (input.too_long) error += ", more than any source; nothing written";
        return fail(name_of(source) + ": " + error);
    }
    PageContents page;
    int number = 0;
    if (!parse_page_source(input.data, page, number, error)) return fail(name_of(source) + ": " + error);
    // The file to write, and the name it goes by in messages.
    std::string target = output;
    OutputPlace place;
    if (!find_output(output, place, error)) return fail(output + ": " + error);
    if (place.is_folder) {
        if (number == 0)
            return fail(name_of(source) + ": writing into a folder needs a \"page =\" line");
        output += "/" + std::to_string(number);
        target = place.path + "/" + std::to_string(number);
    } else if (number != 0) {
        int named = page_number_of_name(base_name(output));
        if (named != 0 && named != number)
            warn(Program, name_of(source) + " says page = " + std::to_string(number) + ", but " + output +
                              " is the file of page " + std::to_string(named) +
                              "; the menu shows it as page " + std::to_string(named));
    }
    // Where the menu would run each entry, seen from the folder the page goes to.
    std::string home = output == "-" ? "." : folder_of(output);
    char resolved[PATH_MAX];
    if (realpath(home.c_str(), resolved) != nullptr) {
        for (const std::string& problem : unresolved_directories(page, resolved, getenv("KESTA_DRIVES")))
            warn(Program, output + ": " + problem);
    }
    if (!write_output(target, &page, sizeof page, &input, error))
        return fail((output == "-" ? std::string("standard output") : output) + ": " + error);
    return ExitSuccess;
}

int read_page(const std::string& path) {
    PageContents page;
    size_t size = 0;
    bool too_long = false;
    std::string error;
    if (!read_page_file(path, page, size, too_long, error)) return fail(name_of(path) + ": " + error);
    std::string text = format_page_source(page, path == "-" ? 0 : page_number_of_name(base_name(path)));
    int status = print_text(Program, text);
    if (status == ExitSuccess && size > static_cast<size_t>(PageFileBytes))
        note(Program, name_of(path) + " holds " + std::to_string(size - PageFileBytes) +
                          " bytes after the 1530th, which the menu never reads");
    return status;
}

// A page file the menu cannot load ends the menu, so the listing reports it
// on standard error and the exit status says that the folder has one.
int list_pages(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return fail(folder + ": " + strerror(errno));
    std::vector<int> numbers;
    while (dirent* item = readdir(dir)) {
        int number = page_number_of_name(item->d_name);
        if (number != 0) numbers.push_back(number);
    }
    closedir(dir);
    std::sort(numbers.begin(), numbers.end());
    int status = ExitSuccess;
    std::string out;
    for (int number : numbers) {
        std::string path = folder + "/" + std::to_string(number);
        if (is_directory(path)) continue;
        PageContents page;
        size_t size = 0;
        bool too_long = false;
        std::string error;
        if (!read_page_file(path, page, size, too_long, error)) {
            report(Program, path + ": " + error + (too_long ? "" : "; the menu ends on this page"), ExitFailure);
            status = ExitFailure;
            continue;
        }
        int listed = 0;
        for (int e = 0; e < PageEntries; ++e)
            if (!entry_is_empty(page.Entries[e])) ++listed;
        out += std::to_string(number) + (listed == 0 ? "  (no entries)\n" : "\n");
        for (int e = 0; e < PageEntries; ++e) {
            if (entry_is_empty(page.Entries[e])) continue;
            std::string title = field_as_shown(page.Entries[e].title);
            out += std::string("  ") + static_cast<char>('a' + e) + "  " +
                   (title.empty() ? "(no title)" : title) + "\n";
        }
    }
    if (numbers.empty()) out += "no page files in " + escaped(folder) + "\n";
    int written = print_text(Program, out);
    return written != ExitSuccess ? written : status;
}

int tool_main(int argc, char** argv) {
    std::vector<std::string> words;
    std::string output;
    bool has_output = false;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (options_end || a == "-" || a.empty() || a[0] != '-') {
            words.push_back(a);
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--help" || a == "-h") {
            return print_text(Program, Usage);
        } else if (a == "--version") {
            return print_version(Program);
        } else if (a == "-o" || a == "--output") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage_error("-o needs a file name");
            if (has_output) return usage_error("-o given twice");
            output = argv[++i];
            has_output = true;
        } else {
            return usage_error("unknown option " + a);
        }
    }
    if (words.empty()) return usage_error("no command");
    const std::string& command = words[0];
    if (command == "write") {
        if (words.size() != 2) return usage_error("write takes one source file");
        if (!has_output) return usage_error("write needs -o FILE (-o - for standard output)");
        return write_page(words[1], output);
    }
    if (command != "read" && command != "list") return usage_error("unknown command " + command);
    if (has_output) return usage_error(command + " writes no file");
    if (command == "read") {
        if (words.size() != 2) return usage_error("read takes one page file");
        return read_page(words[1]);
    }
    if (words.size() > 2) return usage_error("list takes at most one folder");
    return list_pages(words.size() == 2 ? words[1] : ".");
}

}  // namespace

int main(int argc, char** argv) { return run_tool(Program, argc, argv, tool_main); }
