// The terminal platform as a whole: the chain that opens it, and the end of a
// pass, where the terminal is brought up to date and the menu waits.
//
// The main loop polls without waiting, as on the PC; once a pass is over it
// calls end_pass, and only there is the screen sent and does the process
// sleep. Keys typed ahead are served first: while a key waits, a pass's end
// sends nothing, so a burst of keys paints only the screen it ends on; a
// held key still shows its progress, since the terminal is brought up to date
// at least every TypeAheadUpdateMs.
#include <errno.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include "core/pc_console.h"
#include "platform/terminal/host_platform.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_screen.h"
#include "platform/terminal/tty.h"

namespace {

// While keys are typed ahead the terminal is brought up to date this often.
const int TypeAheadUpdateMs = 150;

void update_now() {
    terminal_update();
    terminal.Pass.LastUpdate = monotonic_ms();
}

// Whatever stopped the menu gave the terminal to someone else, who may have
// changed its modes, its screen and its size meanwhile: taking it again
// measures it and redraws every cell. Continued in the background, the menu
// first leaves the terminal to the shell and stops again until fg.
void take_notes_of_signals() {
    if (tty_take_continue()) {
        wait_for_terminal();
        terminal_after_child();
        update_now();
    }
    if (tty_take_resize()) {
        terminal_note_resize();
        update_now();
    }
}

}  // namespace

void terminal_open() {
    if (!tty_save_modes()) {
        if (errno == ENOTTY) tty_end_fatal("needs a terminal on standard input and output");
        tty_fail("cannot read the terminal's modes: %s", strerror(errno));
    }
    terminal_screen_open();
    // Before the screen comes up, so that no library installs a suspend of its own.
    signals_install();
}

void end_pass() {
    input_poll();
    const bool typed_ahead = input_waiting() || tty_has_bytes();
    // The first pass always brings the screen up, keys typed ahead or not.
    if (typed_ahead && terminal.Screen.Started && monotonic_ms() - terminal.Pass.LastUpdate < TypeAheadUpdateMs) {
        take_notes_of_signals();
        return;
    }
    update_now();
    for (;;) {
        input_poll();
        if (input_waiting()) return;
        struct timeval wall;
        gettimeofday(&wall, nullptr);
        struct tm local;
        localtime_r(&wall.tv_sec, &local);
        if (terminal.Pass.LastSecond < 0 || local.tm_sec != terminal.Pass.LastSecond) return;
        int timeout = 1000 - static_cast<int>(wall.tv_usec / 1000);
        int settle = input_settle_ms();  // half a sequence: settle it when the pause is over
        if (settle >= 0 && settle < timeout) timeout = settle;
        tty_wait(timeout);
        take_notes_of_signals();
    }
}
