// The one rule by which a counted name or path becomes a zero-ended DOS name.
#ifndef KESTA_PLATFORM_COMMON_DOS_NAME_H
#define KESTA_PLATFORM_COMMON_DOS_NAME_H

#include <stdint.h>

#include "core/dos/dos_error_codes.h"

enum : int16_t {
    DosNameMaxBytes = 79,   // bytes of a name that reach DOS
    DosNameBufferBytes = 80, // those and the zero byte
};

// Copies the first 79 bytes of text (or fewer) into out and appends a zero byte.
// A text of length 0 (or less) fails with code 3 and leaves out empty.
int16_t make_dos_name(const uint8_t* text, int16_t length, uint8_t* out);

#endif
