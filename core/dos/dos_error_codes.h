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
    // A device error that the critical-error handler saw: 19 + the device code
    // (see core/dos/critical_error.h), as DOS 3 and later report them.
    DosWriteProtected = 19,        // device code 00h
    DosUnknownUnit = 20,           // 01h
    DosDriveNotReady = 21,         // 02h
    DosUnknownCommand = 22,        // 03h
    DosCrcError = 23,              // 04h: a data (CRC) error
    DosBadRequestLength = 24,      // 05h
    DosSeekError = 25,             // 06h
    DosUnknownMedia = 26,          // 07h: not a DOS disk
    DosSectorNotFound = 27,        // 08h
    DosOutOfPaper = 28,            // 09h
    DosWriteFault = 29,            // 0Ah
    DosReadFault = 30,             // 0Bh
    DosGeneralFailure = 31,        // 0Ch: what a drive without its floppy often gives
    DosSharingViolation = 32,
    DosLockViolation = 33,         // another process holds a lock on the region
    DosFileExists = 80,            // 5Bh: the name is taken
    DosFailOnCriticalError = 83,   // the call failed because the handler answered "fail"
    // Any other device code N (0Dh to FFh) is reported as DosDeviceErrorBase + N,
    // a value no DOS error code takes.
    DosDeviceErrorBase = 0x100,
    DosDeviceErrorLast = 0x1FF,
};

#endif
