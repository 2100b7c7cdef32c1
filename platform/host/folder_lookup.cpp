// Finding a name in a host folder without regard to ASCII case.
#include "platform/host/folder_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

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

void find_folder_entries(const std::string& folder, const std::string* names, int count, std::string* found) {
    std::string base = folder.empty() ? "." : folder;
    int wanted = 0;  // names to look for in the listing
    std::vector<bool> listed(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        found[i].clear();
        listed[i] = false;
        const std::string& name = names[i];
        if (name.empty() || name.find('/') != std::string::npos) continue;
        std::string exact = base.back() == '/' ? base + name : base + "/" + name;
        struct stat info;
        if (lstat(exact.c_str(), &info) == 0) {
            found[i] = name;
            continue;
        }
        // A name without letters (a page file's number) is spelled one way
        // only: when it is not there as written it is not there, and the
        // folder, which may hold any number of other people's files, is not
        // read at all.
        if (!has_letters(name)) continue;
        listed[i] = true;
        ++wanted;
    }
    DIR* dir = wanted > 0 ? opendir(base.c_str()) : nullptr;
    if (dir != nullptr) {
        while (wanted > 0) {
            struct dirent* entry = readdir(dir);
            if (entry == nullptr) break;
            for (int i = 0; i < count; ++i)
                if (listed[i] && same_name_ignoring_case(entry->d_name, names[i])) {
                    found[i] = entry->d_name;  // the first match in the listing, as one lookup alone finds it
                    listed[i] = false;
                    --wanted;
                }
        }
        closedir(dir);
    }
}

std::string find_folder_entry(const std::string& folder, const std::string& name) {
    std::string found;
    find_folder_entries(folder, &name, 1, &found);
    return found;
}
