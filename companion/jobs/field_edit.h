// Editing one 30-byte field of a menu entry with the keys: the part of the
// editor without a console, so that it can be fuzzed.
#ifndef KESTA_COMPANION_JOBS_FIELD_EDIT_H
#define KESTA_COMPANION_JOBS_FIELD_EDIT_H

#include <stdint.h>

#include "core/pages/menu_table.h"

struct FieldEdit {
    uint8_t Text[EntryFieldBytes];
    int16_t Length;   // bytes of Text in use
    int16_t Cursor;   // 0..Length
    bool Changed;
};

enum FieldAction : uint8_t {
    FieldStay,      // the key was taken (or ignored); editing goes on
    FieldRefused,   // the key cannot be taken here (the field is full): beep
    FieldEnter,     // Enter
    FieldNext,      // Tab or Down
    FieldPrevious,  // Shift-Tab or Up
    FieldCancel,    // Esc
};

// The field's text without the blanks and zero bytes that pad it.
void field_edit_begin(FieldEdit& edit, const uint8_t* field);

// One key: character (0 for an extended key) and scan code, as int 16h gives them.
// Ctrl-U (15h) empties the field.
FieldAction field_edit_key(FieldEdit& edit, uint8_t character, uint8_t scan);

// Puts the text back into field, padded with blanks, when it changed; an
// untouched field keeps its bytes as they were.
void field_edit_store(const FieldEdit& edit, uint8_t* field);

#endif
