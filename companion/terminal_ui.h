// The companion's terminal: a curses session that is always put back, and glyph output.
#ifndef KESTA_COMPANION_TERMINAL_UI_H
#define KESTA_COMPANION_TERMINAL_UI_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// Roles of text on the companion's screens; in monochrome they map to plain,
// bold and reverse video only.
enum class Ink { Plain, Title, Field, Hint, Warning, Saver };

// Starts curses: keys and clicks arrive at once (no click interval, a short
// ESC delay), and the terminal is put back on every way out: a normal return,
// exit(), a termination signal or a crash.
void open_terminal(bool mono);
void close_terminal();

// True once SIGTERM, SIGHUP, SIGINT or SIGQUIT arrived; the loops end then.
bool stop_requested();
// After close_terminal: when a stop signal arrived, ends the program by that
// signal, as it would have ended without the companion's handler.
void pass_on_stop_signal();

struct InputEvent {
    enum Kind { Nothing, Key, Click, Resize } kind = Nothing;
    int key = 0;          // a character (Unicode) or a curses KEY_ code
    bool function = false;  // key is a KEY_ code rather than a character
    int row = 0, column = 0;  // Click: 0-based cell
};

// Waits up to timeout_ms (negative: until something arrives or a stop).
InputEvent read_input(int timeout_ms);

// Writes code page 437 bytes at row, column as their glyphs; byte 0 shows as a
// blank. Nothing written this way can act as a terminal control.
void put_bytes(int row, int column, const uint8_t* bytes, size_t count, Ink ink);
// Writes UTF-8 text of our own.
void put_text(int row, int column, const std::string& text, Ink ink);
void fill_row(int row, Ink ink);

int screen_rows();
int screen_columns();

constexpr int KeyEscape = 27;
bool is_enter(const InputEvent& e);
bool is_escape(const InputEvent& e);

#endif
