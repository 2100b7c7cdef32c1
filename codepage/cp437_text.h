// Whole texts and names between code page 437 (what the menu, its pages and
// backgrounds hold) and UTF-8 (what the host holds), for every host program.
#ifndef KESTA_CODEPAGE_CP437_TEXT_H
#define KESTA_CODEPAGE_CP437_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// In a readable source byte 0 is written as U+2400 (SYMBOL FOR NULL): its own
// glyph is a blank, which would make it indistinguishable from byte 32.
constexpr uint32_t NulStandIn = 0x2400;

// How byte 0 is written: as the blank the screen shows, or as NulStandIn.
enum class NulGlyph { Blank, Marked };

// ----- text: every byte is its glyph ---------------------------------------

// The glyphs of bytes as UTF-8, byte 0 as nul says. Never yields a control
// character, so the result is safe on a terminal whatever the bytes hold.
std::string cp437_text_to_utf8(const uint8_t* bytes, size_t count, NulGlyph nul);

// Converts UTF-8 text to code page 437 bytes, one byte per character by its
// glyph, U+2400 becoming byte 0. On failure returns false and says why in
// error (invalid UTF-8, or a character with no glyph, named); failed_at, when
// given, is set to the number of characters before the one that failed, so
// that a message can give its column.
bool utf8_to_cp437_text(const std::string& text, std::string& bytes, std::string& error,
                        size_t* failed_at = nullptr);

// ----- names: ASCII is spelt alike on both sides ---------------------------

// A name or argument the host is handed: bytes below 80h stay as they are,
// 80h..FFh become their glyph in UTF-8.
std::string cp437_name_to_utf8(const uint8_t* bytes, int length);

// The code page 437 spelling of a UTF-8 host name into *out: ASCII as it is,
// other characters by their glyph among 80h..FFh. False when a character has
// no such glyph, or the name is not valid UTF-8.
bool utf8_name_to_cp437(const std::string& name, std::string* out);

#endif
