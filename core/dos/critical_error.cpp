// The mapping of a critical error's device code to the call's error code.
#include "core/dos/critical_error.h"

int16_t map_critical_error(int16_t dos_code, int16_t recorded_device_code) {
    if (recorded_device_code < 0) return dos_code;
    if (recorded_device_code <= DosGeneralFailure - DosWriteProtected) {
        return static_cast<int16_t>(DosWriteProtected + recorded_device_code);
    }
    return static_cast<int16_t>(DosDeviceErrorBase + (recorded_device_code & 0xFF));
}
