// Names between code page 437 (what the menu holds) and UTF-8 (what the host holds).
#ifndef KESTA_TERMINAL_HOST_TEXT_H
#define KESTA_TERMINAL_HOST_TEXT_H

#include <stdint.h>

#include <string>

// Bytes below 80h stay as they are; 80h..FFh become their glyph in UTF-8.
std::string cp437_name_to_utf8(const uint8_t* bytes, int length);

// The code page 437 spelling of a UTF-8 name into *out. False when a character
// has no code page 437 form, or the name is not valid UTF-8.
bool utf8_name_to_cp437(const std::string& name, std::string* out);

// Text for the error stream: every byte as its visible glyph in UTF-8, so no
// byte of a name ever becomes a control sequence.
std::string visible_utf8(const uint8_t* bytes, int length);

#endif
