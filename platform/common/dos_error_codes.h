// The DOS error codes the menu and its platforms report, under one set of names.
#ifndef KESTA_PLATFORM_COMMON_DOS_ERROR_CODES_H
#define KESTA_PLATFORM_COMMON_DOS_ERROR_CODES_H

#include <stdint.h>

enum : int16_t {
    DosInvalidFunction = 1,        // also: this DOS has no such service (5Ch without SHARE)
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyOpenFiles = 4,
    DosAccessDenied = 5,
    DosInvalidHandle = 6,
    DosInvalidDrive = 15,
    DosNotSameDevice = 17,         // a rename across drives
    DosDriveNotReady = 21,         // also what a failed device is reported as
    DosSharingViolation = 32,
    DosLockViolation = 33,         // another process holds a lock on the region
    DosFileExists = 80,            // 5Bh: the name is taken
    DosFailOnCriticalError = 83,   // the call failed because the handler answered "fail"
};

#endif
