// DOS drives and paths on the host file system.
#include "platform/terminal/drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/terminal/dos_errors.h"
#include "platform/terminal/host_text.h"

namespace {

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool is_separator(uint8_t b) { return b == '\\' || b == '/'; }

uint8_t upper(uint8_t b) { return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b; }

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(static_cast<uint8_t>(a[i])) != upper(static_cast<uint8_t>(b[i]))) return false;
    return true;
}

// The entry of folder called name: the exact name when it exists, else the first
// that matches without regard to case. Empty when there is none.
std::string find_entry(const std::string& folder, const std::string& name) {
    struct stat info;
    if (stat(join(folder, name).c_str(), &info) == 0) return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::string();
    std::string found;
    while (struct dirent* entry = readdir(dir)) {
        if (same_ignoring_case(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Splits DOS text at separators into out, applying "." and ".." as DOS does.
void add_components(const std::string& text, std::string* parts, int* count, int limit) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !is_separator(static_cast<uint8_t>(text[end]))) ++end;
        std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (*count > 0) --*count;
        } else if (!part.empty() && part != "." && *count < limit) {
            parts[(*count)++] = part;
        }
        start = end + 1;
    }
}

}  // namespace

void set_up_drives(DriveTable* table, const char* spec) {
    for (int d = 0; d < DriveCount; ++d) {
        table->Root[d].clear();
        table->Directory[d].clear();
        table->HostDirectory[d].clear();
    }
    table->Root[2] = "/";
    table->Default = 2;
    std::string text = spec ? spec : "";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.size() < 3 || entry[1] != '=' || entry[2] != '/') continue;
        uint8_t letter = upper(static_cast<uint8_t>(entry[0]));
        if (letter < 'A' || letter > 'Z' || letter == 'C') continue;
        std::string root = entry.substr(2);
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        table->Root[letter - 'A'] = root;
    }
    for (int d = 0; d < DriveCount; ++d) table->HostDirectory[d] = table->Root[d];
}

char choose_home(DriveTable* table, const std::string& cwd) {
    int best = 2;
    size_t best_length = 0;
    for (int d = 0; d < DriveCount; ++d) {
        const std::string& root = table->Root[d];
        if (root.empty()) continue;
        bool prefix = root == "/" || (cwd.compare(0, root.size(), root) == 0 &&
                                      (cwd.size() == root.size() || cwd[root.size()] == '/'));
        if (prefix && root.size() >= best_length) {
            best = d;
            best_length = root.size();
        }
    }
    std::string rest = cwd.substr(table->Root[best] == "/" ? 1 : best_length);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::string dos;
    bool fits = utf8_name_to_cp437(rest, &dos) && dos.size() <= DosDirectoryMax &&
                dos.find('\\') == std::string::npos;
    if (fits) {
        for (char& c : dos)
            if (c == '/') c = '\\';
        table->Default = best;
        table->Directory[best] = dos;
        table->HostDirectory[best] = cwd;
        return static_cast<char>('A' + best);
    }
    for (int d = FirstHomeDrive; d < DriveCount; ++d) {
        if (!table->Root[d].empty()) continue;
        table->Root[d] = cwd;
        table->Directory[d].clear();
        table->HostDirectory[d] = cwd;
        table->Default = d;
        return static_cast<char>('A' + d);
    }
    table->Default = best;  // every letter taken: the home drive's root it is
    return static_cast<char>('A' + best);
}

int16_t resolve_dos_path(const DriveTable& table, const uint8_t* name, int length, PathKind kind,
                         HostPath* out) {
    if (length > DosNameMax) length = DosNameMax;
    int end = 0;
    while (end < length && name[end] != 0) ++end;
    while (end > 0 && name[end - 1] == ' ') --end;
    if (end == 0) return DosPathNotFound;
    int drive = table.Default;
    int at = 0;
    if (end >= 2 && name[1] == ':') {
        uint8_t letter = upper(name[0]);
        if (letter < 'A' || letter > 'Z') return DosInvalidDrive;
        drive = letter - 'A';
        at = 2;
    }
    if (table.Root[drive].empty()) return DosInvalidDrive;
    std::string text(reinterpret_cast<const char*>(name + at), static_cast<size_t>(end - at));
    const int limit = 64;
    std::string parts[limit];
    int count = 0;
    if (text.empty() || !is_separator(static_cast<uint8_t>(text[0])))
        add_components(table.Directory[drive], parts, &count, limit);
    add_components(text, parts, &count, limit);
    if (count == 0 && kind == PathKind::File) return DosFileNotFound;

    std::string host = table.Root[drive];
    std::string dos;
    for (int i = 0; i < count; ++i) {
        bool last = i == count - 1;
        std::string wanted = cp437_name_to_utf8(reinterpret_cast<const uint8_t*>(parts[i].data()),
                                                static_cast<int>(parts[i].size()));
        std::string found = find_entry(host, wanted);
        if (found.empty())
            return (last && kind == PathKind::File) ? DosFileNotFound : DosPathNotFound;
        host = join(host, found);
        if (!last && !is_directory(host)) return DosPathNotFound;
        std::string spelt;
        if (!utf8_name_to_cp437(found, &spelt)) spelt = parts[i];
        if (!dos.empty()) dos += '\\';
        dos += spelt;
    }
    out->Drive = drive;
    out->Host = host;
    out->Directory = dos;
    return 0;
}

int16_t change_drive_directory(DriveTable* table, const uint8_t* path, int length) {
    HostPath target;
    int16_t error = resolve_dos_path(*table, path, length, PathKind::Directory, &target);
    if (error != 0) return error;
    if (!is_directory(target.Host) || target.Directory.size() > DosDirectoryMax)
        return DosPathNotFound;
    table->Directory[target.Drive] = target.Directory;
    table->HostDirectory[target.Drive] = target.Host;
    return 0;
}
