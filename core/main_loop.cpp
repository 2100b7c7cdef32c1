// The main loop: entering the menu, one pass (time, idle timer, input, dispatch,
// clock, and the platform's end of the pass), paging, and the exit sequence.
#include "core/main_loop.h"

#include "core/clock.h"
#include "core/hit_map.h"
#include "core/input.h"
#include "core/menu_state.h"
#include "core/mouse_pointer.h"
#include "core/program_end.h"
#include "core/display/painters.h"
#include "core/display/text_output.h"
#include "core/launch/companion.h"
#include "core/launch/entry_launcher.h"
#include "core/pages/page_loader.h"
#include "core/pc_keys.h"

namespace {

enum : int16_t { SaverDelayMinutes = 2 };

// Home, Up, Page Up, End, Down, Page Down: keys that only restart the idle timer.
bool is_ignored_scan_code(int16_t scan) {
    return scan == ScanHome || scan == ScanUp || scan == ScanPageUp || scan == ScanEnd ||
           scan == ScanDown || scan == ScanPageDown;
}

void run_idle_timer() {
    IdleTimer& timer = menu.IdleTimer;
    if (timer.ResetPending) {
        timer.TargetMinute = static_cast<int16_t>(menu.Minute + SaverDelayMinutes);
        if (timer.TargetMinute > 59) timer.TargetMinute = SaverDelayMinutes;
        timer.ResetPending = false;
    } else if (menu.Minute == timer.TargetMinute && menu.CompanionPresent) {
        run_screen_saver();
    }
}

void dispatch_key() {
    if (menu.KeyCode > 64) menu.KeyCode = static_cast<int16_t>(menu.KeyCode | 0x20);
    int16_t code = menu.KeyCode;
    if (code == '!') {
        show_messages();
    } else if (code >= FirstEntryCode && code <= LastEntryCode) {
        launch_entry(code);
    } else if (code == 's') {
        open_dos_shell();
    }
    // "x" is carried out at the end of the pass; every other code does nothing.
}

void dispatch_scan_code() {
    int16_t scan = menu.ScanCode;
    if (scan == ScanRight) {
        next_page();
    } else if (scan == ScanLeft) {
        previous_page();
    } else if (!is_ignored_scan_code(scan)) {
        pass_key_to_companion();
    }
}

}  // namespace

void next_page() {
    guarded_hide();
    menu.CurrentPage = static_cast<int16_t>(menu.CurrentPage + 1);
    if (menu.CurrentPage > LastPage) menu.CurrentPage = LastPage;
    load_page();
    paint_menu_page();
    guarded_show();
}

void previous_page() {
    menu.CurrentPage = static_cast<int16_t>(menu.CurrentPage - 1);
    if (menu.CurrentPage < FirstPage) {
        menu.CurrentPage = FirstPage;
        return;
    }
    guarded_hide();
    load_page();
    paint_menu_page();
    guarded_show();
}

void enter_menu() {
    load_page();
    paint_background();
    paint_menu_page();
    menu.MenuShown = true;
    guarded_show();
}

void run_pass() {
    read_time();
    run_idle_timer();
    poll_input();
    if (menu.LeftPresses != 0 || menu.RightPresses != 0) {
        read_mouse_position();
        menu.IdleTimer.ResetPending = true;
        apply_hit_map();
    }
    if (menu.KeyCode != 0) {
        dispatch_key();
        menu.IdleTimer.ResetPending = true;
    } else if (menu.ScanCode != 0) {
        dispatch_scan_code();
        menu.IdleTimer.ResetPending = true;
    }
    hide_cursor();
    show_clock_and_date();
    if (menu.KeyCode == 'x') {
        guarded_hide();
        clear_screen();
        show_cursor();
        end_program();
    }
    end_pass();
}

void main_loop() {
    enter_menu();
    for (;;) run_pass();
}
