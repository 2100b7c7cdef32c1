// Counted names to zero-ended DOS names: cut to 79 bytes, a zero byte appended.
#include "core/dos/dos_name.h"

int16_t make_dos_name(const uint8_t* text, int16_t length, uint8_t* out) {
    out[0] = 0;
    if (length <= 0) return DosPathNotFound;
    if (length > DosNameMaxBytes) length = DosNameMaxBytes;
    for (int16_t i = 0; i < length; ++i) out[i] = text[i];
    out[length] = 0;
    return 0;
}
