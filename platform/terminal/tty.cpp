// The terminal device: modes, reads, writes, size, the signal pipe, the give-back bytes.
#include "platform/terminal/tty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <new>

#include "platform/host/child_process.h"
#include "platform/terminal/terminal.h"

Terminal terminal;
const char*& terminal_program_name = terminal.Tty.ProgramName;

namespace {

// The device's part of the record.
TtyState& tty = terminal.Tty;

// The host's allocations (file names, arguments) have no way on without memory:
// from before main on, a failed one gives the terminal back and ends the menu.
void out_of_memory() { tty_end_fatal("out of memory"); }
const std::new_handler previous_new_handler = std::set_new_handler(out_of_memory);

}  // namespace

int64_t monotonic_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool tty_save_modes() {
    if (!isatty(tty.In) || !isatty(tty.Out)) {
        errno = ENOTTY;
        return false;
    }
    if (get_terminal_modes(tty.In, &tty.SavedModes) != 0) return false;
    tty.ModesSaved = true;
    return true;
}

void tty_enter_raw_mode() {
    struct termios raw = tty.SavedModes;
    raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK));
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (set_terminal_modes(tty.In, TCSADRAIN, &raw) != 0)
        tty_fail("cannot set the terminal's modes: %s", strerror(errno));
}

void tty_restore_modes(bool flush) {
    if (tty.ModesSaved) set_terminal_modes(tty.In, flush ? TCSAFLUSH : TCSADRAIN, &tty.SavedModes);
}

void tty_write(const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(tty.Out, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

TtyRead tty_read_byte(uint8_t* byte, int timeout_ms) {
    struct pollfd fd = {tty.In, POLLIN, 0};
    int ready = poll(&fd, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) return TtyRead::Interrupted;
    if (ready <= 0) return TtyRead::Nothing;
    if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fd.revents & POLLIN)) tty_end_fatal(nullptr);
    ssize_t n = read(tty.In, byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return TtyRead::Interrupted;
    if (n <= 0) tty_end_fatal(nullptr);
    return TtyRead::Byte;
}

bool tty_has_bytes() {
    struct pollfd fd = {tty.In, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

void tty_size(int fallback_rows, int fallback_columns, int* rows, int* columns) {
    struct winsize size;
    if (ioctl(tty.Out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        *rows = size.ws_row;
        *columns = size.ws_col;
    } else {
        *rows = fallback_rows;
        *columns = fallback_columns;
    }
}

void tty_open_wake_pipe() {
    if (tty.WakePipe[0] >= 0) return;
    if (pipe2(tty.WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) tty.WakePipe[0] = tty.WakePipe[1] = -1;
}

void tty_wake() {
    if (tty.WakePipe[1] >= 0) {
        char byte = 'w';
        ssize_t ignored = write(tty.WakePipe[1], &byte, 1);
        (void)ignored;
    }
}

void tty_wait(int timeout_ms) {
    const int wake = tty.WakePipe[0];
    struct pollfd fds[2] = {{tty.In, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = poll(fds, wake >= 0 ? 2 : 1, timeout_ms);
    if (ready > 0 && wake >= 0 && (fds[1].revents & POLLIN)) {
        char bytes[64];
        while (read(wake, bytes, sizeof bytes) > 0) {
        }
    }
}

void tty_note_resize() { tty.ResizePending = 1; }
void tty_note_continue() { tty.ContinuePending = 1; }

bool tty_take_resize() {
    if (!tty.ResizePending) return false;
    tty.ResizePending = 0;
    return true;
}

bool tty_take_continue() {
    if (!tty.ContinuePending) return false;
    tty.ContinuePending = 0;
    return true;
}

void tty_note_screen_up(bool up) { tty.ScreenUp = up; }
bool tty_screen_up() { return tty.ScreenUp != 0; }
void tty_note_child_has_terminal(bool has) { tty.ChildHasTerminal = has; }

void tty_give_back_from_signal(bool for_good) {
    if (for_good) tty.ChildHasTerminal = 0;
    tty_restore_modes(true);
    if (!tty.ScreenUp) return;
    if (tty.ChildHasTerminal) tty_write(tty.Lend, tty.LendLength);
    else tty_write(tty.Restore, tty.RestoreLength);
}

void tty_end_fatal(const char* message) {
    if (tty.ScreenUp) tty_write(tty.Restore, tty.RestoreLength);
    tty.ScreenUp = 0;
    tty_restore_modes(true);
    if (message == nullptr) {
        signal(SIGHUP, SIG_DFL);
        raise(SIGHUP);
        _exit(1);
    }
    fprintf(stderr, "%s: %s\n", terminal_program_name, message);
    exit(1);
}

void tty_fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char line[256];
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    tty_end_fatal(line);
}
