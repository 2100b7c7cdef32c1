// The short reason text of a DOS error code, for the one-line failure message.
#ifndef KESTA_CORE_ERROR_REASON_H
#define KESTA_CORE_ERROR_REASON_H

#include <stdint.h>

enum : int16_t {
    ErrorReasonBytes = 24,  // room that out needs
};

// 2 "file not found", 3 "path not found", 4 "too many open files", 5 "access
// denied", 32 "sharing violation", 33 "lock violation"; the device errors 19
// to 31 by the names DOS gives them ("write-protected disk", "drive not
// ready", "CRC error", "sector not found", "general failure" ...), any other
// device code N (DosDeviceErrorBase + N) "device error N"; any other code
// "DOS error N". Returns the length.
int16_t dos_error_reason(int16_t code, uint8_t* out);

#endif
