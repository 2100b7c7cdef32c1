// The companion's screen and input on the PC console: coloured text in the
// cells, keys and clicks, the wait for either.
#ifndef KESTA_COMPANION_JOBS_CONSOLE_H
#define KESTA_COMPANION_JOBS_CONSOLE_H

#include <stdint.h>

#include "core/pc_console.h"  // ScreenRows, ScreenColumns

// Roles of text on the companion's screens; "/mo" maps them to light grey,
// white and reverse video only.
enum Ink : uint8_t { InkPlain, InkTitle, InkField, InkHint, InkWarning, InkSaver, InkCount };

// Chooses the keyboard services, tests for the mouse driver (and shows its
// pointer), hides the cursor and clears the screen.
void console_start(bool mono);
// Hides the pointer again and shows the cursor on the last row; the screen
// stays as the job left it.
void console_end();

uint8_t ink(Ink role);

// Bytes are code page 437 and go into the cells as their glyphs; rows and
// columns from 1. A text stops at the end of its row.
void put_bytes(int16_t row, int16_t column, Ink role, const uint8_t* bytes, int16_t length);
void put_text(int16_t row, int16_t column, Ink role, const char* text);
void put_number(int16_t row, int16_t column, Ink role, int16_t value);
void fill_row(int16_t row, Ink role);
void clear_rows(int16_t first, int16_t last);
void show_text_cursor(int16_t row, int16_t column);
void hide_text_cursor();

enum InputKind : uint8_t { InputNothing, InputKey, InputClick };

struct ConsoleInput {
    InputKind Kind;
    uint8_t Character;  // InputKey: 0 for an extended key
    uint8_t Scan;
    int16_t Row, Column;  // InputClick: the cell of the left button's press, from 1
};

// One key or click if there is one, without waiting.
ConsoleInput poll_console();

// Waits for a key or a click. Each look ends a pass first (end_pass), which is
// where a platform brings its screen up to date (and may sleep until input or
// the next second), so screens come back after the terminal was resized.
ConsoleInput wait_console();

// The time of day that the last wait or tick read.
struct ConsoleClock {
    uint8_t Hour, Minute, Second;
};
// Ends a pass (end_pass), reads the time, and returns a key or click when one
// came, else InputNothing.
ConsoleInput tick_console(ConsoleClock* now);

bool is_escape(const ConsoleInput& input);
bool is_enter(const ConsoleInput& input);

#endif
