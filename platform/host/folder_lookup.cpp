// Finding a name in a host folder without regard to ASCII case.
#include "platform/host/folder_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool has_letters(const std::string& name) {
    for (char c : name)
        if (upper(c) >= 'A' && upper(c) <= 'Z') return true;
    return false;
}

}  // namespace

bool same_name_ignoring_case(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != 0 && i < b.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return a[i] == 0 && i == b.size();
}

std::string find_folder_entry(const std::string& folder, const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return std::string();
    std::string base = folder.empty() ? "." : folder;
    std::string exact = base.back() == '/' ? base + name : base + "/" + name;
    struct stat info;
    if (lstat(exact.c_str(), &info) == 0) return name;
    // A name without letters (a page file's number) is spelled one way only:
    // when it is not there as written it is not there, and the folder, which
    // may hold any number of other people's files, is not read at all.
    if (!has_letters(name)) return std::string();
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) return std::string();
    std::string found;
    while (struct dirent* entry = readdir(dir)) {
        if (same_name_ignoring_case(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}
