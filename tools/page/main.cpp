// kesta-page: writes a menu page file from its source, reads one back, lists a
// home folder; builds a whole home from one source, dumps one back, sets one entry.
#include <dirent.h>
#include <errno.h>
#include <getopt.h>
#include <sys/stat.h>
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
#include "codepage/cp437_text.h"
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
    "       kesta-page build MENU -o FOLDER  write every page that the home source MENU names\n"
    "       kesta-page dump FOLDER [-o MENU] the home source of every page in FOLDER\n"
    "       kesta-page set FOLDER PAGE LETTER [--title T] [--dir D] [--command C]\n"
    "                                        add or change one entry of one page\n"
    "       kesta-page --help | --version\n"
    "\n"
    "-o FILE is also -oFILE, --output FILE or --output=FILE, --title T also\n"
    "--title=T (and so --dir and --command); options may follow the files.\n"
    "A SOURCE, FILE or -o of \"-\" is standard input or standard output.\n"
    "write warns about an entry directory that cannot be found from the page's folder\n"
    "with the drives of KESTA_DRIVES, as the menu would look for it; it refuses\n"
    "to replace the file of another page than the source's \"page =\" unless --force.\n"
    "build leaves the page files that MENU does not name as they are, and writes\n"
    "nothing when a page it would change was modified after MENU, unless --force.\n"
    "dump leaves out a page file the menu cannot load, says so and ends with status 1.\n"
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

// A warning about an entry's directory ("entry b: ..."), at the source's line
// of that directory, with the page file it was checked for.
void warn_directory(const std::string& source, const int* directory_lines, const std::string& problem,
                    const std::string& page_file) {
    bool of_entry = problem.size() > 7 && problem.compare(0, 6, "entry ") == 0 && problem[6] >= 'a' &&
                    problem[6] < 'a' + PageEntries;
    int line = of_entry ? directory_lines[problem[6] - 'a'] : 0;
    std::string message = problem + " (" + (page_file == "-" ? std::string("standard output") : page_file) + ")";
    if (line > 0) warn_at(Program, source_name(source), line, message);
    else warn(Program, page_file + ": " + problem);
}

int write_page(const std::string& source, std::string output, bool force) {
    InputFile input;
    std::string error;
    if (!read_input(source, input, SourceBytesMax, error)) {
        if (input.too_long) error += ", more than any source; nothing written";
        return fail(name_of(source) + ": " + error);
    }
    PageContents page;
    int number = 0;
    SourceError fault;
    int directory_lines[PageEntries] = {};
    if (!parse_page_source(input.data, page, number, fault, directory_lines))
        return fail(source_message(source_name(source), fault));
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
        if (named != 0 && named != number) {
            std::string mismatch = name_of(source) + " says page = " + std::to_string(number) + ", but " +
                                   output + " is the file of page " + std::to_string(named);
            // An existing page file of another number was written from another
            // page's source: replacing it loses that page.
            if (place.exists && !force)
                return fail(mismatch + "; it is not replaced without --force");
            warn(Program, mismatch + "; the menu shows it as page " + std::to_string(named));
        }
    }
    // Where the menu would run each entry, seen from the folder the page goes to.
    std::string home = output == "-" ? "." : folder_of(output);
    char resolved[PATH_MAX];
    if (realpath(home.c_str(), resolved) != nullptr) {
        for (const std::string& problem : unresolved_directories(page, resolved, getenv("KESTA_DRIVES")))
            warn_directory(source, directory_lines, problem, output);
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

// The numbers of the page files in folder ("1" to "999"), in order, folders
// of such names left out. On failure returns false with the reason.
bool page_files_in(const std::string& folder, std::vector<int>& numbers, std::string& error) {
    numbers.clear();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        error = strerror(errno);
        return false;
    }
    while (dirent* item = readdir(dir)) {
        int number = page_number_of_name(item->d_name);
        if (number != 0 && !is_directory(folder + "/" + item->d_name)) numbers.push_back(number);
    }
    closedir(dir);
    std::sort(numbers.begin(), numbers.end());
    return true;
}

bool is_regular_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Writes every page that the home source names into folder. Nothing is
// written when the source is refused; each page is replaced on its own, so a
// failed write leaves that page as it was and the others written.
// True when path is a regular file of exactly these 1530 bytes.
bool holds_page(const std::string& path, const PageContents& contents) {
    if (!is_regular_file(path)) return false;
    InputFile old;
    std::string ignored;
    return read_input(path, old, PackedFileBytesMax, ignored) && old.data.size() == sizeof contents &&
           memcmp(old.data.data(), &contents, sizeof contents) == 0;
}

// The time path was last changed, to the nanosecond; false when it has none.
bool modified_at(const std::string& path, struct timespec& when) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    when = info.st_mtim;
    return true;
}

bool later(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// A home source holds up to 999 pages of some 6 KB each without comments:
// about 6 MB. 16 MiB leaves room for comments and is still read into memory
// anywhere.
const size_t HomeSourceBytesMax = 16 * 1048576;

int build_home(const std::string& source, const std::string& folder, bool force) {
    InputFile input;
    std::string error;
    if (!read_input(source, input, HomeSourceBytesMax, error)) {
        if (input.too_long) error += ", more than any source; nothing written";
        return fail(name_of(source) + ": " + error);
    }
    std::vector<HomePage> pages;
    SourceError fault;
    if (!parse_home_source(input.data, pages, fault)) return fail(source_message(source_name(source), fault));
    OutputPlace place;
    if (!find_output(folder, place, error)) return fail(folder + ": " + error);
    if (!place.is_folder)
        return fail(folder + ": " + (place.exists ? "not a folder" : "no such folder") +
                    "; build writes the page files into a home folder");
    // A page file changed after the source was saved (by TALVERN's page editor,
    // by set) holds an edit the source lacks: replacing it needs --force.
    struct timespec source_time = {};
    bool dated = source != "-" && modified_at(source, source_time);
    if (dated && !force) {
        std::string newer;
        for (const HomePage& page : pages) {
            std::string target = place.path + "/" + std::to_string(page.number);
            struct timespec page_time;
            if (!is_regular_file(target) || !modified_at(target, page_time) || !later(page_time, source_time))
                continue;
            if (holds_page(target, page.contents)) continue;
            newer += (newer.empty() ? "" : ", ") + std::to_string(page.number);
        }
        if (!newer.empty())
            return fail(folder + (newer.find(',') == std::string::npos ? ": page " : ": pages ") + newer +
                        " changed after " + name_of(source) +
                        " was saved; nothing written (kesta-page dump takes the changes into a source, "
                        "--force writes over them)");
    }
    char resolved[PATH_MAX];
    bool checkable = realpath(place.path.c_str(), resolved) != nullptr;
    int status = ExitSuccess;
    std::vector<bool> named(LastPage + 1, false);
    for (const HomePage& page : pages) {
        named[page.number] = true;
        std::string shown = folder + "/" + std::to_string(page.number);
        std::string target = place.path + "/" + std::to_string(page.number);
        if (checkable)
            for (const std::string& problem : unresolved_directories(page.contents, resolved, getenv("KESTA_DRIVES")))
                warn_directory(source, page.directory_lines, problem, shown);
        // A page that already holds these bytes is left alone: its file, its
        // time and its links stay, and a read-only page the source does not
        // change is no failure.
        if (holds_page(target, page.contents)) continue;
        if (!write_output(target, &page.contents, sizeof page.contents, &input, error))
            status = report(Program, shown + ": " + error, ExitFailure);
    }
    std::vector<int> present;
    std::string unnamed;
    if (page_files_in(place.path, present, error)) {
        for (int number : present)
            if (!named[number]) unnamed += (unnamed.empty() ? "" : ", ") + std::to_string(number);
    }
    if (!unnamed.empty())
        note(Program, folder + " holds pages that " + name_of(source) + " does not name (" + unnamed +
                          "); they are left as they are");
    return status;
}

// Writes the home source of every page file in folder. A page file the menu
// cannot load is left out, with a comment in the source and a message, and
// the status is 1; build leaves such a page as it is, since the source does
// not name it.
int dump_home(const std::string& folder, const std::string& output) {
    std::vector<int> numbers;
    std::string error;
    if (!page_files_in(folder, numbers, error)) return fail(folder + ": " + error);
    std::vector<HomePage> pages;
    std::vector<std::string> comments;
    int status = ExitSuccess;
    for (int number : numbers) {
        std::string path = folder + "/" + std::to_string(number);
        HomePage page;
        page.number = number;
        size_t size = 0;
        bool too_long = false;
        if (!read_page_file(path, page.contents, size, too_long, error)) {
            status = report(Program, path + ": " + error + "; left out of the dump", ExitFailure);
            comments.push_back("page " + std::to_string(number) + " is left out: its file " + error);
            continue;
        }
        if (size > static_cast<size_t>(PageFileBytes))
            note(Program, path + " holds " + std::to_string(size - PageFileBytes) +
                              " bytes after the 1530th, which the menu never reads; build writes the page without them");
        pages.push_back(page);
    }
    std::string text = format_home_source(pages, comments);
    int written = output == "-" ? print_text(Program, text) : ExitSuccess;
    if (output != "-" && !write_output(output, text.data(), text.size(), nullptr, error))
        written = fail(output + ": " + error);
    return written != ExitSuccess ? written : status;
}

const char* const SetOptions[3] = {"--title", "--dir", "--command"};

// Adds or changes one entry of one page file in folder, creating the page
// when it has no file. Bytes of the file after the 1530th stay.
int set_entry(const std::string& folder, const std::string& page_word, const std::string& letter_word,
              const std::string* values[3]) {
    int number = page_number_of_name(page_word);
    if (number == 0) return usage_error("the page number must be 1 to 999, not \"" + page_word + "\"");
    if (letter_word.size() != 1 || letter_word[0] < 'a' || letter_word[0] > 'q')
        return usage_error("the entry is a letter a to q, not \"" + letter_word + "\"");
    if (values[0] == nullptr && values[1] == nullptr && values[2] == nullptr)
        return usage_error("set needs --title, --dir or --command");
    int e = letter_word[0] - 'a';
    std::string bytes[3];
    for (int f = 0; f < 3; ++f) {
        if (values[f] == nullptr) continue;
        std::string reason;
        size_t failed_at = 0;
        if (!utf8_to_cp437_text(*values[f], bytes[f], reason, &failed_at))
            return fail(std::string(SetOptions[f]) + ": character " + std::to_string(failed_at + 1) + ": " +
                        reason + "; nothing written");
        if (bytes[f].size() > static_cast<size_t>(EntryFieldBytes))
            return fail(std::string(SetOptions[f]) + " is " + std::to_string(bytes[f].size()) +
                        " bytes; a field holds 30; nothing written");
    }
    if (!is_directory(folder)) return fail(folder + ": no such folder");
    std::string path = folder + "/" + std::to_string(number);
    std::string data(PageFileBytes, '\0');
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 || errno != ENOENT) {
        if (is_directory(path)) return fail(path + ": a folder, not a page file");
        InputFile input;
        std::string error;
        if (!read_input(path, input, PackedFileBytesMax, error))
            return fail(path + ": " + error + (input.too_long ? "; a page file holds 1530" : ""));
        if (input.data.size() < static_cast<size_t>(PageFileBytes))
            return fail(path + ": holds " + std::to_string(input.data.size()) +
                        " bytes, fewer than the 1530 of a page file; set changes no damaged page");
        data = input.data;
    }
    PageContents page;
    memcpy(&page, data.data(), sizeof page);
    MenuEntry& entry = page.Entries[e];
    // An entry that was empty gets blank fields where none is given, as a
    // source that lists it would.
    if (entry_is_empty(entry)) memset(&entry, ' ', sizeof entry);
    for (int f = 0; f < 3; ++f) {
        if (values[f] == nullptr) continue;
        uint8_t* field = f == 0 ? entry.title : f == 1 ? entry.directory : entry.command;
        memset(field, ' ', EntryFieldBytes);
        memcpy(field, bytes[f].data(), bytes[f].size());
    }
    memcpy(&data[0], &page, sizeof page);
    if (values[1] != nullptr) {
        char resolved[PATH_MAX];
        std::string mark = std::string("entry ") + letter_word + ":";
        if (realpath(folder.c_str(), resolved) != nullptr)
            for (const std::string& problem : unresolved_directories(page, resolved, getenv("KESTA_DRIVES")))
                if (problem.compare(0, mark.size(), mark) == 0) warn(Program, path + ": " + problem);
    }
    std::string error;
    if (!write_output(path, data.data(), data.size(), nullptr, error)) return fail(path + ": " + error);
    return ExitSuccess;
}

enum : int { OptForce = 256, OptTitle, OptDir, OptCommand, OptVersion };

const struct option LongOptions[] = {
    {"output", required_argument, nullptr, 'o'}, {"force", no_argument, nullptr, OptForce},
    {"title", required_argument, nullptr, OptTitle}, {"dir", required_argument, nullptr, OptDir},
    {"command", required_argument, nullptr, OptCommand}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OptVersion}, {nullptr, 0, nullptr, 0},
};

int tool_main(int argc, char** argv) {
    std::vector<std::string> words;
    std::string output;
    bool has_output = false;
    bool force = false;
    bool help = false, version = false;
    std::string field_values[3];
    const std::string* fields[3] = {nullptr, nullptr, nullptr};
    std::string problem = read_options(argc, argv, "ho:", LongOptions, words, [&](int option, const char* value) {
        switch (option) {
        case 'h': help = true; break;
        case OptVersion: version = true; break;
        case 'o':
            if (value[0] == '\0') return std::string("-o needs a file name");
            if (has_output) return std::string("-o given twice");
            output = value;
            has_output = true;
            break;
        case OptForce: force = true; break;
        case OptTitle:
        case OptDir:
        case OptCommand: {
            int f = option - OptTitle;
            if (fields[f] != nullptr) return std::string(SetOptions[f]) + " given twice";
            field_values[f] = value;
            fields[f] = &field_values[f];
            break;
        }
        }
        return std::string();
    });
    // --help and --version answer as soon as they come: a problem read
    // after them stops nothing.
    if (help) return print_text(Program, std::string(Usage) + "\n" + BugReportLine);
    if (version) return print_version(Program);
    if (!problem.empty()) return usage_error(problem);
    if (words.empty()) return usage_error("no command");
    const std::string& command = words[0];
    if (command != "write" && command != "build" && force)
        return usage_error("--force belongs to write and build");
    if (command != "set" && (fields[0] != nullptr || fields[1] != nullptr || fields[2] != nullptr))
        return usage_error("--title, --dir and --command belong to set");
    if (command == "write") {
        if (words.size() != 2) return usage_error("write takes one source file");
        if (!has_output) return usage_error("write needs -o FILE (-o - for standard output)");
        return write_page(words[1], output, force);
    }
    if (command == "build") {
        if (words.size() != 2) return usage_error("build takes one home source");
        if (!has_output) return usage_error("build needs -o FOLDER, the home folder");
        return build_home(words[1], output, force);
    }
    if (command == "dump") {
        if (words.size() != 2) return usage_error("dump takes one home folder");
        return dump_home(words[1], has_output ? output : "-");
    }
    if (command == "set") {
        if (has_output) return usage_error("set writes the page file in FOLDER; it takes no -o");
        if (words.size() != 4) return usage_error("set takes a folder, a page number and an entry letter");
        return set_entry(words[1], words[2], words[3], fields);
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
