// The terminal device under the console: its modes, reads and writes, its size,
// the pipe through which signal handlers wake the wait, the bytes that give the
// terminal back, and the one way to end on a fatal condition.
//
// Calls run one way through this folder, each file including only lower ones
// (tests/terminal/include_layers_check.py holds the table):
//   the pure leaves: key_decoder, cell_style, then screen_renderer;
//   the one record, terminal.h: plain data over the leaves' types;
//   this device;
//   the input (terminal_input) and job control, each over the device alone:
//     job control is handed the console's work around a child as hooks;
//   the screen (terminal_screen), over the input;
//   the PC console (pc_console_host), over screen and input;
//   the entries' header (host_platform.h), then the top: the open chain and
//     the pass's end (terminal_platform), the DOS services, the program's end.
#ifndef KESTA_TERMINAL_TTY_H
#define KESTA_TERMINAL_TTY_H

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <termios.h>

// The name that starts the lines the platform writes to the error stream
// ("kesta" unless the program says otherwise before it opens the terminal).
// (terminal.Tty.ProgramName, by its older name).
extern const char*& terminal_program_name;

// Monotonic milliseconds.
int64_t monotonic_ms();

// Reads and keeps the terminal's modes as the user had them; false (errno set)
// when standard input is no terminal or they cannot be read.
bool tty_save_modes();

// Keys as they are typed, each at once, with no echo and no signals from Ctrl-C.
// Ends the program when the modes cannot be set.
void tty_enter_raw_mode();

// The user's modes again (nothing when they were never read). flush drops
// what was typed and not yet read, as at the end.
void tty_restore_modes(bool flush);

// Writes all of the bytes to standard output, retrying after interruptions.
void tty_write(const char* bytes, size_t length);

// What one read of a byte found.
enum class TtyRead : uint8_t { Byte, Nothing, Interrupted };

// One byte from the terminal, waiting at most timeout_ms (0: not at all). A
// terminal that went away ends the program as a hangup would.
TtyRead tty_read_byte(uint8_t* byte, int timeout_ms);

// Bytes wait to be read.
bool tty_has_bytes();

// The terminal's size in rows and columns; fallback_* when it cannot tell.
void tty_size(int fallback_rows, int fallback_columns, int* rows_out, int* columns_out);

// ----- signals: the pipe and the flags the handlers leave for the wait ------

// Opens the pipe (once, before any handler is installed).
void tty_open_wake_pipe();

// Async-signal-safe: wakes tty_wait.
void tty_wake();

// Sleeps until the terminal has bytes, a handler wakes it, or timeout_ms pass.
void tty_wait(int timeout_ms);

// Async-signal-safe notes of the handlers, and their takers (true once per note).
void tty_note_resize();
void tty_note_continue();
bool tty_take_resize();
bool tty_take_continue();

// ----- giving the terminal back ---------------------------------------------

// The bytes that give the terminal back (terminal.Tty.Restore and Lend) are
// the screen's to write when it reads the terminal's description.

// The menu's screen is on the terminal; a child has the terminal. Both tell the
// handlers and the fatal end which bytes give it back.
void tty_note_screen_up(bool up);
bool tty_screen_up();
void tty_note_child_has_terminal(bool has);

// From a signal handler, with async-signal-safe calls only: the user's modes
// and, when the screen is up, the bytes that give it back (lend while a child
// has it, unless for_good).
void tty_give_back_from_signal(bool for_good);

// The one way to end on a fatal condition: the terminal given back, one line
// "program: message" on the error stream, and status 1; or, when the terminal
// hung up (message null), the end a hangup brings.
[[noreturn]] void tty_end_fatal(const char* message);

// tty_end_fatal with a message made as printf makes it.
[[noreturn]] void tty_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
