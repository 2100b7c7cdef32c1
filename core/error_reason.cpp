// Reason texts of the DOS error codes that a data file's open or read can give.
#include "core/error_reason.h"

#include "core/text.h"
#include "core/dos/dos_error_codes.h"

namespace {

// The device errors, in the order of their codes (DosWriteProtected first).
const char* const DeviceErrorTexts[] = {
    "write-protected disk", "unknown unit",     "drive not ready",     "unknown command",
    "CRC error",            "bad request length", "seek error",        "unknown media type",
    "sector not found",     "printer out of paper", "write fault",     "read fault",
    "general failure",
};
static_assert(sizeof DeviceErrorTexts / sizeof DeviceErrorTexts[0] == DosGeneralFailure - DosWriteProtected + 1,
              "one text for each device error");

}  // namespace

int16_t dos_error_reason(int16_t code, uint8_t* out) {
    TextBuilder text = {out, 0, ErrorReasonBytes};
    if (code >= DosWriteProtected && code <= DosGeneralFailure) {
        text_append(text, DeviceErrorTexts[code - DosWriteProtected]);
        return text.Length;
    }
    if (code >= DosDeviceErrorBase && code <= DosDeviceErrorLast) {
        text_append(text, "device error ");
        text_append_number(text, static_cast<int16_t>(code - DosDeviceErrorBase));
        return text.Length;
    }
    switch (code) {
    case DosFileNotFound: text_append(text, "file not found"); break;
    case DosPathNotFound: text_append(text, "path not found"); break;
    case DosTooManyOpenFiles: text_append(text, "too many open files"); break;
    case DosAccessDenied: text_append(text, "access denied"); break;
    case DosSharingViolation: text_append(text, "sharing violation"); break;
    case DosLockViolation: text_append(text, "lock violation"); break;
    default:
        text_append(text, "DOS error ");
        text_append_number(text, code);
        break;
    }
    return text.Length;
}
