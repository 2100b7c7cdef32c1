// kesta-page: writes a menu page file from its source, reads one back, lists a home folder.
#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/standard_files.h"
#include "tools/common/files.h"
#include "tools/common/shown_text.h"
#include "tools/page/page_source.h"

namespace {

const char Usage[] =
    "usage: kesta-page write SOURCE -o FILE  write a page file from its source\n"
    "                                        (-o FOLDER writes FOLDER/N, N from \"page =\")\n"
    "       kesta-page read FILE             print the source of a page file\n"
    "       kesta-page list [FOLDER]         list the pages of a home folder and their titles\n"
    "       kesta-page --help\n";

int refuse(const std::string& message) {
    fprintf(stderr, "kesta-page: %s\n", escaped(message).c_str());
    return 1;
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool read_page_file(const std::string& path, PageContents& page, std::string& error) {
    std::string data;
    if (!read_whole_file(path, data, error)) {
        error = path + ": " + error;
        return false;
    }
    if (data.size() < static_cast<size_t>(PageFileBytes)) {
        error = path + ": holds fewer than 1530 bytes";
        return false;
    }
    memcpy(&page, data.data(), sizeof page);
    return true;
}

int write_page(const std::string& source, std::string output) {
    std::string text, error;
    if (!read_whole_file(source, text, error)) return refuse(source + ": " + error);
    PageContents page;
    int number = 0;
    if (!parse_page_source(text, page, number, error)) return refuse(source + ": " + error);
    if (is_directory(output)) {
        if (number == 0) return refuse(source + ": writing into a folder needs a \"page =\" line");
        output += "/" + std::to_string(number);
    }
    if (!replace_file(output, &page, sizeof page, error)) return refuse(output + ": " + error);
    return 0;
}

int read_page(const std::string& path) {
    PageContents page;
    std::string error;
    if (!read_page_file(path, page, error)) return refuse(error);
    std::string text = format_page_source(page, page_number_of_name(base_name(path)));
    fwrite(text.data(), 1, text.size(), stdout);
    return fflush(stdout) == 0 ? 0 : refuse("standard output: write failed");
}

// A page file the menu cannot load ends the menu, so the listing reports it
// and the exit status says that the folder has one.
int list_pages(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return refuse(folder + ": " + strerror(errno));
    std::vector<int> numbers;
    while (dirent* item = readdir(dir)) {
        int number = page_number_of_name(item->d_name);
        if (number != 0) numbers.push_back(number);
    }
    closedir(dir);
    std::sort(numbers.begin(), numbers.end());
    int status = 0;
    for (int number : numbers) {
        std::string path = folder + "/" + std::to_string(number);
        if (is_directory(path)) continue;
        PageContents page;
        std::string error;
        if (!read_page_file(path, page, error)) {
            size_t colon = error.find(": ");
            printf("%d  (%s)\n", number, escaped(error.substr(colon + 2)).c_str());
            status = 1;
            continue;
        }
        int listed = 0;
        for (int e = 0; e < PageEntries; ++e)
            if (!entry_is_empty(page.Entries[e])) ++listed;
        printf(listed == 0 ? "%d  (no entries)\n" : "%d\n", number);
        for (int e = 0; e < PageEntries; ++e) {
            if (entry_is_empty(page.Entries[e])) continue;
            std::string title = field_as_shown(page.Entries[e].title);
            printf("  %c  %s\n", 'a' + e, title.empty() ? "(no title)" : title.c_str());
        }
    }
    if (numbers.empty()) printf("no page files in %s\n", escaped(folder).c_str());
    if (fflush(stdout) != 0) return refuse("standard output: write failed");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    open_closed_standard_files();
    std::vector<std::string> words;
    std::string output;
    bool has_output = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            fputs(Usage, stdout);
            return 0;
        }
        if (a == "-o") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return refuse("-o needs a file name");
            if (has_output) return refuse("-o given twice");
            output = argv[++i];
            has_output = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return refuse("unknown option " + a);
        } else {
            words.push_back(a);
        }
    }
    if (words.empty()) return refuse("no command; try kesta-page --help");
    const std::string& command = words[0];
    if (command == "write") {
        if (words.size() != 2) return refuse("write takes one source file");
        if (!has_output) return refuse("write needs -o FILE");
        return write_page(words[1], output);
    }
    if (has_output) return refuse(command + " writes no file");
    if (command == "read") {
        if (words.size() != 2) return refuse("read takes one page file");
        return read_page(words[1]);
    }
    if (command == "list") {
        if (words.size() > 2) return refuse("list takes at most one folder");
        return list_pages(words.size() == 2 ? words[1] : ".");
    }
    return refuse("unknown command " + command);
}
