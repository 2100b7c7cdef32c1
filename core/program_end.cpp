// The two ways the program ends: exit code 0 on "x", exit code 1 with a one-line
// reason after a data file could not be opened or read.
#include "core/program_end.h"

#include "core/error_reason.h"
#include "core/menu_state.h"
#include "core/mouse_pointer.h"
#include "core/text.h"
#include "core/display/text_output.h"
#include "core/dos_services.h"

namespace {

enum : int16_t { MessageBytes = 128 };

// The cursor shape and blink state go back to what the menu found at start;
// before the menu was shown nothing changed them.
void give_back_console() {
    if (menu.MenuShown) set_console_look(menu.StartLook);
}

}  // namespace

void end_program() {
    give_back_console();
    terminate_process(0, nullptr, 0);
}

void end_program_failed(const uint8_t* file_name, int16_t name_length, int16_t expected_bytes) {
    if (menu.MenuShown) {
        // Paging and the hand-over hide the pointer before they load a page; the
        // driver counts hides, so a second one would outlive the menu.
        if (menu.PointerShown) guarded_hide();
        clear_screen();
        show_cursor();
    }
    give_back_console();
    uint8_t message[MessageBytes];
    TextBuilder text = {message, 0, MessageBytes};
    text_append(text, "kesta: ");
    text_append_bytes(text, file_name, name_length);
    text_append(text, ": ");
    if (menu.DosError == -1) {
        text_append(text, "holds fewer than ");
        text_append_number(text, expected_bytes);
        text_append(text, " bytes");
    } else {
        uint8_t reason[ErrorReasonBytes];
        text_append_bytes(text, reason, dos_error_reason(menu.DosError, reason));
    }
    terminate_process(1, message, text.Length);
}
