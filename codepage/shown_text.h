// Text from outside (file and folder names, source text) made safe to show on a terminal.
#ifndef KESTA_CODEPAGE_SHOWN_TEXT_H
#define KESTA_CODEPAGE_SHOWN_TEXT_H

#include <string>

// True when the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8.
bool locale_is_utf8();

// text for a message: every byte that a terminal could take as (part of) a
// control sequence becomes a visible \xNN escape. Those are the bytes below
// 20h and 7Fh, C1 controls (U+0080 to U+009F) and any byte not part of valid
// UTF-8; in a locale that is not UTF-8 (utf8 false), every byte from 80h. The
// rest is kept. Escaping what was escaped changes nothing.
std::string escaped(const std::string& text, bool utf8);
inline std::string escaped(const std::string& text) { return escaped(text, locale_is_utf8()); }

// bytes as the menu shows them: each byte as its code page 437 glyph, in
// UTF-8 when the locale is UTF-8; otherwise printable ASCII as itself and any
// other byte as "?". Never holds a control byte.
std::string as_glyphs(const std::string& bytes);

#endif
