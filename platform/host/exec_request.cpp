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
