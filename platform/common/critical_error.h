// How a failed DOS file call is reported when the critical-error handler ran.
#ifndef KESTA_PLATFORM_COMMON_CRITICAL_ERROR_H
#define KESTA_PLATFORM_COMMON_CRITICAL_ERROR_H

#include <stdint.h>

#include "platform/common/dos_error_codes.h"

enum : int16_t {
    NoCriticalError = -1,    // the handler did not run during the call
};

// The error code of a failed call: 21 after a recorded device code of 1 to 3,
// the recorded code itself after a higher one, and dos_code otherwise (no code
// recorded, or code 0).
int16_t map_critical_error(int16_t dos_code, int16_t recorded_device_code);

#endif
