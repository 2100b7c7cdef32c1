// DOS drives and paths on the host file system.
#include "platform/host/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/dos/dos_path.h"
#include "platform/host/folder_lookup.h"
#include "platform/host/dos_errors.h"
#include "codepage/cp437_text.h"

namespace {

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

uint8_t upper(uint8_t b) { return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b; }

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The table as the shared path rules see it.
DosDriveState drive_state(const DriveTable& table) {
    DosDriveState state{static_cast<uint8_t>(table.Default), {}};
    for (int d = 0; d < DriveCount; ++d)
        if (!table.Root[d].empty())
            state.Directory[d] = reinterpret_cast<const uint8_t*>(table.Directory[d].c_str());
    return state;
}

// The free letter for a home of its own: the first from H: on, else one below H:.
int free_home_letter(const DriveTable& table) {
    for (int d = FirstHomeDrive; d < DriveCount; ++d)
        if (table.Root[d].empty()) return d;
    for (int d = 0; d < FirstHomeDrive; ++d)
        if (table.Root[d].empty()) return d;
    return -1;
}

// How many of path's first parts spell the drive's current directory (ASCII
// case aside, as the walk matches names): 0 when they do not all, or when the
// current directory is the root.
int current_directory_parts(const DriveTable& table, const DosPath& path) {
    const std::string& directory = table.Directory[path.Drive];
    if (directory.empty() || table.HostDirectory[path.Drive].empty()) return 0;
    size_t at = 0;
    int part = 0;
    while (at <= directory.size()) {
        size_t end = directory.find('\\', at);
        if (end == std::string::npos) end = directory.size();
        if (part >= path.Count || path.Length[part] != end - at) return 0;
        const uint8_t* text = path.Text + path.Start[part];
        for (size_t i = 0; i < end - at; ++i)
            if (upper(text[i]) != upper(static_cast<uint8_t>(directory[at + i]))) return 0;
        ++part;
        at = end + 1;
    }
    return part;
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
        // The menu returns home by this name: it must read back as the same folders.
        fits = dos_directory_reads_back(reinterpret_cast<const uint8_t*>(dos.data()),
                                        static_cast<int>(dos.size()));
    }
    if (fits) {
        table->Default = best;
        table->Directory[best] = dos;
        table->HostDirectory[best] = cwd;
        return static_cast<char>('A' + best);
    }
    int d = free_home_letter(*table);
    if (d < 0) return 0;
    table->Root[d] = cwd;
    table->Directory[d].clear();
    table->HostDirectory[d] = cwd;
    table->Default = d;
    return static_cast<char>('A' + d);
}

int16_t resolve_dos_path(const DriveTable& table, const uint8_t* name, int length, PathKind kind,
                         HostPath* out) {
    DosPathUse use = kind == PathKind::File        ? DosPathUse::File
                     : kind == PathKind::Program ? DosPathUse::Program
                                                 : DosPathUse::Directory;
    DosPath path;
    if (length > DosNameMax) length = DosNameMax;
    int16_t error = dos_path_parts(drive_state(table), name, static_cast<int16_t>(length), use, &path);
    if (error != 0) return error;
    std::string host = table.Root[path.Drive];
    std::string dos;
    bool directory = true;
    int i = 0;
    // A path through the drive's current directory (every page of the
    // menu's home) starts from the host folder that directory was found as
    // when the menu went there, instead of looking up each of its parts
    // again: one stat for the whole of a deep home. Only when that folder is
    // gone (renamed or removed since) is the walk made from the root, which
    // then answers as it does for any path that is not there.
    const int known = current_directory_parts(table, path);
    if (known > 0 && is_directory(table.HostDirectory[path.Drive])) {
        host = table.HostDirectory[path.Drive];
        dos = table.Directory[path.Drive];
        i = known;
    }
    for (; i < path.Count; ++i) {
        const uint8_t* part = path.Text + path.Start[i];
        std::string found = find_folder_entry(host, cp437_name_to_utf8(part, path.Length[i]));
        if (!found.empty()) host = join(host, found);
        directory = !found.empty() && is_directory(host);
        error = dos_part_error(path, i, use, !found.empty(), directory);
        if (error != 0) return error;
        std::string spelt;
        if (!utf8_name_to_cp437(found, &spelt)) spelt.assign(reinterpret_cast<const char*>(part), path.Length[i]);
        if (!dos.empty()) dos += '\\';
        dos += spelt;
    }
    error = dos_found_error(use, directory, true, static_cast<int>(dos.size()));
    if (use != DosPathUse::Directory && error != 0) return error;
    out->Drive = path.Drive;
    out->Host = host;
    out->Directory = dos;
    return 0;
}

bool may_enter_directory(const std::string& host) { return access(host.c_str(), X_OK) == 0; }

int16_t change_drive_directory(DriveTable* table, const uint8_t* path, int length) {
    HostPath target;
    int16_t error = resolve_dos_path(*table, path, length, PathKind::Directory, &target);
    if (error != 0) return error;
    error = dos_found_error(DosPathUse::Directory, is_directory(target.Host), may_enter_directory(target.Host),
                            static_cast<int>(target.Directory.size()));
    if (error != 0) return error;
    table->Directory[target.Drive] = target.Directory;
    table->HostDirectory[target.Drive] = target.Host;
    return 0;
}

bool names_missing_drive(const DriveTable& table, const uint8_t* path, int length) {
    if (length < 2 || path[1] != ':') return false;
    const int letter = path[0] & 0xDF;
    if (letter < 'A' || letter > 'Z') return false;
    return table.Root[letter - 'A'].empty();
}
