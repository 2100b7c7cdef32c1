// A portable parse-file-name (int 21h function 29h with AL = 01h) for platforms
// that have no DOS underneath.
#ifndef KESTA_PLATFORM_COMMON_PARSE_NAME_H
#define KESTA_PLATFORM_COMMON_PARSE_NAME_H

#include <stdint.h>

// Parses one file name from text into the first 12 bytes of fcb, as DOS does
// with AL = 01h: one leading separator (: . ; , = +) and then any blanks and
// tabs are skipped, so a second separator gives an empty name; a
// letter and a colon give the drive byte (1 = A), else it is 0; name and
// extension are upper-cased and blank-padded; a "*" fills the rest of its field
// with "?"; characters past the 8th or 3rd are passed over. A control character
// or one of . " / \ [ ] : | < > + = ; , ends a field. text must hold a control
// character (a 0Dh at the latest). Returns where parsing stopped: the first byte
// after the name and extension.
const uint8_t* parse_name_portable(const uint8_t* text, uint8_t* fcb);

#endif
