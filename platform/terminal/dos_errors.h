// Host errno values as the DOS error codes the menu understands.
#ifndef KESTA_TERMINAL_DOS_ERRORS_H
#define KESTA_TERMINAL_DOS_ERRORS_H

#include <stdint.h>

enum : int16_t {
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyOpenFiles = 4,
    DosAccessDenied = 5,
    DosInvalidHandle = 6,
    DosInvalidDrive = 15,
    DosGeneralFailure = 21,  // what a failed device reports after the critical-error mapping
};

// 2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 15 invalid drive, 21 for I/O errors; any other failure is access denied.
int16_t dos_error_from_errno(int error);

#endif
