// How a failed DOS file call is reported when the critical-error handler ran.
#ifndef KESTA_PLATFORM_COMMON_CRITICAL_ERROR_H
#define KESTA_PLATFORM_COMMON_CRITICAL_ERROR_H

#include <stdint.h>

#include "core/dos/dos_error_codes.h"

enum : int16_t {
    NoCriticalError = -1,    // the handler did not run during the call
};

// The error code of a call during which the handler recorded a device error
// code (the low byte of DI on int 24h): the DOS error code that DOS 3 and later
// give the same failure, 19 + the device code, for the device codes 00h to 0Ch
// (13h write-protected disk to 1Fh general failure, DosWriteProtected ..
// DosGeneralFailure); DosDeviceErrorBase + the code for any other device code,
// so that no device code is ever read as the DOS error of the same number.
// dos_code when no code was recorded (NoCriticalError).
int16_t map_critical_error(int16_t dos_code, int16_t recorded_device_code);

#endif
