// The field editor's keys.
#include "companion/jobs/field_edit.h"

#include "core/pc_keys.h"

namespace {

enum : uint8_t { Backspace = 0x08, Tab = 0x09, Enter = 0x0D, CtrlU = 0x15, Escape = 0x1B, CtrlBackspace = 0x7F };

void remove_at(FieldEdit& edit, int16_t at) {
    for (int16_t i = at; i + 1 < edit.Length; ++i) edit.Text[i] = edit.Text[i + 1];
    --edit.Length;
    edit.Changed = true;
}

}  // namespace

void field_edit_begin(FieldEdit& edit, const uint8_t* field) {
    edit.Length = EntryFieldBytes;
    while (edit.Length > 0 && (field[edit.Length - 1] == ' ' || field[edit.Length - 1] == 0)) --edit.Length;
    for (int16_t i = 0; i < EntryFieldBytes; ++i) edit.Text[i] = i < edit.Length ? field[i] : ' ';
    edit.Cursor = edit.Length;
    edit.Changed = false;
}

FieldAction field_edit_key(FieldEdit& edit, uint8_t character, uint8_t scan) {
    if (character == 0) {
        switch (scan) {
        case ScanDown: return FieldNext;
        case ScanUp:
        case ScanTab: return FieldPrevious;  // Shift-Tab
        case ScanLeft: if (edit.Cursor > 0) --edit.Cursor; return FieldStay;
        case ScanRight: if (edit.Cursor < edit.Length) ++edit.Cursor; return FieldStay;
        case ScanHome: edit.Cursor = 0; return FieldStay;
        case ScanEnd: edit.Cursor = edit.Length; return FieldStay;
        case ScanDelete:
            if (edit.Cursor < edit.Length) remove_at(edit, edit.Cursor);
            return FieldStay;
        default: return FieldStay;
        }
    }
    switch (character) {
    case Enter: return FieldEnter;
    case Escape: return FieldCancel;
    case Tab: return FieldNext;
    case Backspace:
    case CtrlBackspace:
        if (edit.Cursor > 0) remove_at(edit, --edit.Cursor);
        return FieldStay;
    case CtrlU:  // the whole field goes, as Ctrl-U kills a line in a shell
        for (uint8_t& b : edit.Text) b = ' ';
        edit.Changed = edit.Changed || edit.Length > 0;
        edit.Length = 0;
        edit.Cursor = 0;
        return FieldStay;
    default: break;
    }
    if (character < 0x20) return FieldStay;  // other control keys type nothing
    if (edit.Length >= EntryFieldBytes) return FieldRefused;
    for (int16_t i = edit.Length; i > edit.Cursor; --i) edit.Text[i] = edit.Text[i - 1];
    edit.Text[edit.Cursor++] = character;
    ++edit.Length;
    edit.Changed = true;
    return FieldStay;
}

void field_edit_store(const FieldEdit& edit, uint8_t* field) {
    if (!edit.Changed) return;
    for (int16_t i = 0; i < EntryFieldBytes; ++i) field[i] = i < edit.Length ? edit.Text[i] : ' ';
}
