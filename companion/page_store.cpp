// Reading and safely rewriting the page file that the companion edits.
#include "companion/page_store.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "tools/common/files.h"

std::string page_file_name(int page) {
    if (page < FirstPage || page > LastPage) return std::string();
    return std::to_string(page);
}

PageLoad load_page_file(const std::string& folder, int page, PageContents& contents,
                        std::string& error) {
    memset(&contents, 0, sizeof contents);
    std::string name = page_file_name(page);
    if (name.empty()) {
        error = "page number out of range";
        return PageLoad::Failed;
    }
    std::string path = folder + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return PageLoad::Absent;
    std::string data;
    if (!read_whole_file(path, data, error)) {
        error = name + ": " + error;
        return PageLoad::Failed;
    }
    size_t used = data.size() < sizeof contents ? data.size() : sizeof contents;
    memcpy(&contents, data.data(), used);
    return used < sizeof contents ? PageLoad::Short : PageLoad::Loaded;
}

bool save_page_file(const std::string& folder, int page, const PageContents& contents,
                    std::string& error) {
    std::string name = page_file_name(page);
    if (name.empty()) {
        error = "page number out of range";
        return false;
    }
    if (!replace_file(folder + "/" + name, &contents, sizeof contents, error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

void swap_entries(PageContents& contents, int first, int second) {
    MenuEntry kept = contents.Entries[first];
    contents.Entries[first] = contents.Entries[second];
    contents.Entries[second] = kept;
}

void clear_entry(PageContents& contents, int entry) {
    memset(&contents.Entries[entry], 0, sizeof contents.Entries[entry]);
}
