// Finding a name in a host folder without regard to ASCII case.
#include "platform/host/folder_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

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
