// Host errno values as DOS error codes.
#include "platform/host/dos_errors.h"

#include <errno.h>

int16_t dos_error_from_errno(int error) {
    switch (error) {
    case 0: return 0;
    case ENOENT: return DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyOpenFiles;
    case EBADF: return DosInvalidHandle;
    case ENXIO:
    case ENODEV: return DosInvalidDrive;
    case EIO:
    case ENOMEDIUM:
    case EMEDIUMTYPE:
    case ESTALE: return DosDriveNotReady;
    default: return DosAccessDenied;
    }
}
