// Host errno values as the DOS error codes the menu understands.
#ifndef KESTA_TERMINAL_DOS_ERRORS_H
#define KESTA_TERMINAL_DOS_ERRORS_H

#include <stdint.h>

#include "core/dos/dos_error_codes.h"

// 2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 15 invalid drive, 21 for I/O errors; any other failure is access denied.
int16_t dos_error_from_errno(int error);

#endif
