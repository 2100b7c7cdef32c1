// Running a command line through the command interpreter named by COMSPEC.
#ifndef KESTA_LAUNCH_COMMAND_H
#define KESTA_LAUNCH_COMMAND_H

#include <stdint.h>

#include "core/dos_services.h"

enum : int16_t {
    ExecAreaBytes = 384,      // interpreter path, its zero byte, then the command tail
    MaxCommandBytes = 122,    // what " /C " leaves of the 126 bytes of a DOS tail
};

// What one run_command hands to load-and-execute; prepared anew by each call.
struct ExecRequest {
    uint8_t Area[ExecAreaBytes];  // path, zero byte, tail (count, text, 0Dh)
    int16_t TailOffset;           // where the tail starts in Area
    uint8_t Fcb1[FcbBytes];
    uint8_t Fcb2[FcbBytes];
};

// Runs " /C " and command through the interpreter, or the interpreter alone for
// an empty command, and returns when it has ended. Blanks and zero bytes at the
// end of command are the padding of a page's field: they are left out of the
// tail and of the FCBs' parse (blanks inside the command stay), so a field of
// padding alone hands the interpreter " /C " and nothing after it. Without
// COMSPEC, with a path and tail that do not fit in the area, or with a command
// longer than 122 bytes nothing runs. Nothing of MenuState changes.
void run_command(const uint8_t* command, int16_t length);

#endif
