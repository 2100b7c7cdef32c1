// The companion's old spelling of the code page 437 text conversion. The
// conversions live in codepage/cp437_text.h; this header stays only until
// companion/ calls utf8_to_cp437_text itself, and goes then.
#ifndef KESTA_TOOLS_TEXT437_H
#define KESTA_TOOLS_TEXT437_H

#include <string>

#include "codepage/cp437_text.h"

inline bool utf8_to_cp437(const std::string& text, std::string& bytes, std::string& error) {
    return utf8_to_cp437_text(text, bytes, error);
}

#endif
