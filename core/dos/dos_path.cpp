// The rules by which DOS reads a path: drive, parts, "." and "..", blanks.
#include "core/dos/dos_path.h"

#include "core/dos/dos_name.h"

namespace {

bool is_separator(uint8_t b) { return b == '\\' || b == '/'; }

uint8_t upper(uint8_t b) { return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b; }

// Adds one part as it was written (text, length bytes) to out: blanks that end
// it or stand before its first dot are cut, "." and empty parts are passed
// over, and a part of n dots (n > 1) goes up n - 1 folders. False when out has
// no room left.
bool add_part(const uint8_t* text, int length, DosPath* out) {
    uint8_t part[DosPathTextBytes];
    int n = 0;
    bool dot_seen = false;
    for (int i = 0; i < length; ++i) {
        uint8_t b = text[i];
        if (b == ' ' && !dot_seen) {
            int j = i;
            while (j < length && text[j] == ' ') ++j;
            if (j == length || text[j] == '.') {  // blanks before the end or the first dot
                i = j - 1;
                continue;
            }
        }
        if (b == '.') dot_seen = true;
        part[n++] = b;
    }
    while (n > 0 && part[n - 1] == ' ') --n;  // blanks that end the extension
    if (n == 0) return true;
    bool dots = true;
    for (int i = 0; i < n; ++i) dots = dots && part[i] == '.';
    if (dots) {
        for (int up = n - 1; up > 0 && out->Count > 0; --up) {
            --out->Count;
            out->Used = out->Start[out->Count];
        }
        return true;
    }
    if (out->Count >= DosPathMaxParts || out->Used + n + 1 > DosPathTextBytes) return false;
    out->Start[out->Count] = static_cast<uint8_t>(out->Used);
    out->Length[out->Count] = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i) out->Text[out->Used + i] = part[i];
    out->Text[out->Used + n] = 0;
    out->Used = static_cast<int16_t>(out->Used + n + 1);
    ++out->Count;
    return true;
}

// Adds the parts of text (length bytes) between separators.
bool add_parts(const uint8_t* text, int length, DosPath* out) {
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && !is_separator(text[i])) continue;
        if (!add_part(text + start, i - start, out)) return false;
        start = i + 1;
    }
    return true;
}

int zero_ended_length(const uint8_t* text) {
    int n = 0;
    while (text[n] != 0) ++n;
    return n;
}

int16_t program_error(DosPathUse use, int16_t error) {
    return (use == DosPathUse::Program && error != 0) ? int16_t{DosFileNotFound} : error;
}

int16_t read_parts(const DosDriveState& drives, const uint8_t* name, int16_t length, DosPathUse use,
                   DosPath* out) {
    out->Count = 0;
    out->Used = 0;
    out->Drive = drives.Default;
    uint8_t text[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, text);
    if (error != 0) return error;
    int end = zero_ended_length(text);
    if (end == 0 || text[0] == ' ') return DosFileNotFound;
    int at = 0;
    if (end >= 2 && text[1] == ':') {
        uint8_t letter = upper(text[0]);
        if (letter < 'A' || letter > 'Z') return DosPathNotFound;
        out->Drive = static_cast<uint8_t>(letter - 'A');
        at = 2;
    }
    if (out->Drive >= DosDriveCount || drives.Directory[out->Drive] == nullptr) return DosPathNotFound;
    if (at == end || !is_separator(text[at])) {
        const uint8_t* current = drives.Directory[out->Drive];
        if (!add_parts(current, zero_ended_length(current), out)) return DosPathNotFound;
    }
    if (!add_parts(text + at, end - at, out)) return DosPathNotFound;
    if (use != DosPathUse::Directory && out->Count == 0) return DosAccessDenied;
    return 0;
}

}  // namespace

int16_t dos_path_parts(const DosDriveState& drives, const uint8_t* name, int16_t length,
                       DosPathUse use, DosPath* out) {
    return program_error(use, read_parts(drives, name, length, use, out));
}

int16_t dos_part_error(const DosPath& path, int index, DosPathUse use, bool found, bool is_directory) {
    bool last = index == path.Count - 1;
    if (!found) return (last && use != DosPathUse::Directory) ? int16_t{DosFileNotFound} : program_error(use, DosPathNotFound);
    if (!last && !is_directory) return program_error(use, DosPathNotFound);
    return 0;
}

int16_t dos_found_error(DosPathUse use, bool is_directory, bool may_enter, int directory_bytes) {
    if (use != DosPathUse::Directory) return is_directory ? program_error(use, DosAccessDenied) : int16_t{0};
    if (!is_directory || directory_bytes > DosDirectoryMaxBytes) return DosPathNotFound;
    return may_enter ? 0 : DosAccessDenied;
}

bool dos_directory_reads_back(const uint8_t* directory, int length) {
    // Read exactly as the menu reads it on its way home: "\" and the directory,
    // by the whole of the rules, so that what they make of the second byte (a
    // drive's ":"), a zero byte or the length counts as well as the parts.
    if (length < 0 || length + 1 > DosNameMaxBytes) return false;
    uint8_t name[DosNameMaxBytes];
    name[0] = '\\';
    for (int i = 0; i < length; ++i) name[i + 1] = directory[i];
    static const uint8_t root[] = {0};
    DosDriveState drives{0, {}};
    drives.Directory[0] = root;
    DosPath path;
    if (read_parts(drives, name, static_cast<int16_t>(length + 1), DosPathUse::Directory, &path) != 0) return false;
    int at = 0;
    for (int i = 0; i < path.Count; ++i) {
        if (i > 0) {
            if (at >= length || directory[at] != '\\') return false;
            ++at;
        }
        for (int j = 0; j < path.Length[i]; ++j, ++at)
            if (at >= length || directory[at] != path.Text[path.Start[i] + j]) return false;
    }
    return at == length;
}
