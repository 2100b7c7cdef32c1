// The host form of a DOS load-and-execute: which program, with which arguments.
#ifndef KESTA_TERMINAL_EXEC_REQUEST_H
#define KESTA_TERMINAL_EXEC_REQUEST_H

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/drives.h"

// The arguments for a DOS command tail (count byte, text, 0Dh) given to program:
// [program] for an empty tail; [program, "/C", command] for " /C command", the
// command exactly as given, trailing blanks kept, up to its first zero byte (an
// argument cannot hold one); any other tail split at blanks and tabs. Bytes 80h
// and above become UTF-8.
std::vector<std::string> exec_arguments(const std::string& program, const uint8_t* tail);


// The host program a DOS exec path names (it ends at its zero byte): an absolute
// host path ("/usr/bin/kesta-cmd") as it stands (its code page 437 bytes back
// in UTF-8), else a DOS path resolved through
// the drives. Never searched on PATH. Returns 0 or the DOS error.
int16_t exec_program_path(const DriveTable& drives, const uint8_t* path, std::string* host);

#endif
