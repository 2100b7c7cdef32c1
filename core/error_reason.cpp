// Reason texts of the DOS error codes that a data file's open or read can give.
#include "core/error_reason.h"

#include "core/text.h"
#include "platform/common/dos_error_codes.h"

int16_t dos_error_reason(int16_t code, uint8_t* out) {
    TextBuilder text = {out, 0, ErrorReasonBytes};
    switch (code) {
    case DosFileNotFound: text_append(text, "file not found"); break;
    case DosPathNotFound: text_append(text, "path not found"); break;
    case DosTooManyOpenFiles: text_append(text, "too many open files"); break;
    case DosAccessDenied: text_append(text, "access denied"); break;
    case DosDriveNotReady: text_append(text, "drive not ready"); break;
    default:
        text_append(text, "DOS error ");
        text_append_number(text, code);
        break;
    }
    return text.Length;
}
