// Companion command lines (screen saver, messages, "/writedata") and the DOS shell.
#include "core/launch/companion.h"

#include "core/menu_state.h"
#include "core/mouse_pointer.h"
#include "core/text.h"
#include "core/display/painters.h"
#include "core/display/text_output.h"
#include "core/launch/command.h"
#include "core/launch/entry_launcher.h"
#include "core/pages/page_loader.h"

namespace {

enum : int16_t { CompanionLineBytes = 32 };

// Runs the companion with job and SwitchSuffix on a cleared screen.
void run_companion_job(const char* job) {
    uint8_t line[CompanionLineBytes];
    TextBuilder text = {line, 0, CompanionLineBytes};
    text_append(text, job);
    text_append_bytes(text, menu.SwitchSuffix.Bytes, menu.SwitchSuffix.Length);
    clear_screen();
    run_command(line, text.Length);
    paint_background();
    paint_menu_page();
}

}  // namespace

void run_screen_saver() {
    guarded_hide();
    run_companion_job("TALVERN/scrsave");
    menu.IdleTimer.ResetPending = true;
    guarded_show();
}

void show_messages() {
    guarded_hide();
    run_companion_job("TALVERN/message");
    guarded_show();
}

void open_dos_shell() {
    guarded_hide();
    clear_screen();
    show_cursor();
    const char* banner = "Type <EXIT> to return to Menu Kesta";
    print_at(1, 1, PlainAttribute, reinterpret_cast<const uint8_t*>(banner), text_length(banner));
    run_command(nullptr, 0);
    return_home();
    paint_background();
    paint_menu_page();
    guarded_show();
}

void pass_key_to_companion() {
    if (!menu.CompanionPresent) {
        beep();
        return;
    }
    guarded_hide();
    uint8_t line[CompanionLineBytes];
    TextBuilder text = {line, 0, CompanionLineBytes};
    text_append(text, "TALVERN ");
    text_append_number(text, menu.CurrentPage);
    text_append(text, " ");
    text_append_number(text, menu.ScanCode);
    text_append(text, "/writedata");
    text_append_bytes(text, menu.SwitchSuffix.Bytes, menu.SwitchSuffix.Length);
    run_command(line, text.Length);
    load_page();
    paint_background();
    paint_menu_page();
    guarded_show();
}
