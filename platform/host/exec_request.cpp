// The host form of a DOS load-and-execute.
#include "platform/host/exec_request.h"

#include <string.h>

#include "platform/host/dos_errors.h"
#include "codepage/cp437_text.h"

std::vector<std::string> exec_arguments(const std::string& program, const uint8_t* tail) {
    std::vector<std::string> arguments{program};
    const int count = tail[0];
    const uint8_t* text = tail + 1;
    int length = 0;
    while (length < count && text[length] != 0) ++length;
    if (length >= 4 && memcmp(text, " /C ", 4) == 0) {
        arguments.push_back("/C");
        arguments.push_back(cp437_name_to_utf8(text + 4, length - 4));
        return arguments;
    }
    int at = 0;
    while (at < length) {
        while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
        int start = at;
        while (at < length && text[at] != ' ' && text[at] != '\t') ++at;
        if (at > start) arguments.push_back(cp437_name_to_utf8(text + start, at - start));
    }
    return arguments;
}

namespace {

// text starts with word (upper-case letters and dots) in any case.
bool starts_with_word(const uint8_t* text, int length, const char* word) {
    const int word_length = static_cast<int>(strlen(word));
    if (length < word_length) return false;
    for (int i = 0; i < word_length; ++i) {
        const uint8_t c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<uint8_t>(text[i] - 'a' + 'A') : text[i];
        if (c != static_cast<uint8_t>(word[i])) return false;
    }
    return true;
}

}  // namespace

bool exec_runs_companion(const uint8_t* tail) {
    const int count = tail[0];
    const uint8_t* text = tail + 1;
    int length = 0;
    while (length < count && text[length] != 0 && text[length] != 0x0D) ++length;
    if (length < 4 || memcmp(text, " /C ", 4) != 0) return false;
    int at = 4;
    while (at < length && text[at] == ' ') ++at;
    if (!starts_with_word(text + at, length - at, "TALVERN")) return false;
    at += 7;
    if (starts_with_word(text + at, length - at, ".EXE")) at += 4;
    return at == length || text[at] == '/' || text[at] == ' ';
}

int16_t exec_program_path(const DriveTable& drives, const uint8_t* path, std::string* host) {
    int length = static_cast<int>(strlen(reinterpret_cast<const char*>(path)));
    if (length == 0) return DosFileNotFound;
    if (path[0] == '/') {
        *host = cp437_name_to_utf8(path, length);  // the environment holds it in code page 437
        return 0;
    }
    HostPath resolved;
    int16_t error = resolve_dos_path(drives, path, length, PathKind::Program, &resolved);
    if (error != 0) return error;
    *host = resolved.Host;
    return 0;
}
