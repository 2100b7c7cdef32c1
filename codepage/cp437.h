// Code page 437 glyphs as Unicode, byte by byte, and UTF-8 sequences. The
// conversions of whole texts and names are in codepage/cp437_text.h.
#ifndef KESTA_CODEPAGE_CP437_H
#define KESTA_CODEPAGE_CP437_H

#include <stdint.h>

// The Unicode code point of the glyph the PC shows for each byte.
extern const uint16_t Cp437Glyphs[256];

// Writes the UTF-8 form of byte's glyph to out (room for 4 bytes); returns its length.
int cp437_byte_to_utf8(uint8_t byte, char* out);

// Writes code_point as UTF-8 to out (room for 4 bytes); returns its length.
int utf8_encode(uint32_t code_point, char* out);

// Decodes one UTF-8 sequence from text (length bytes available). Returns the
// bytes it took, or 0 when text does not start with a valid sequence.
int utf8_decode(const char* text, int length, uint32_t* code_point);

// The byte (1..255) whose glyph is code_point, or -1 when code page 437 has none.
int unicode_to_cp437(uint32_t code_point);

#endif
