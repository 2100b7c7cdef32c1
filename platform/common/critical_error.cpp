// The mapping of a critical error's device code to the call's error code.
#include "platform/common/critical_error.h"

int16_t map_critical_error(int16_t dos_code, int16_t recorded_device_code) {
    if (recorded_device_code >= 1 && recorded_device_code <= 3) return DosDriveNotReady;
    if (recorded_device_code > 3) return recorded_device_code;
    return dos_code;
}
