// The companion's console: cells through video memory, keys through int 16h,
// clicks through the mouse driver.
#include "companion/jobs/console.h"

#include "core/mouse_driver.h"
#include "core/text.h"
#include "core/display/text_output.h"
#include "core/dos_services.h"
#include "core/pc_console.h"
#include "core/pc_keys.h"

namespace {

enum : uint8_t {
    EnhancedKeyboardBit = 0x10,
    ExtendedKeyPrefix = 0xE0,
    PixelsPerCell = 8,
};

// Attributes of each role: colour scheme, then monochrome.
const uint8_t ColourInks[InkCount] = {0x07, 0x1F, 0x0E, 0x0B, 0x0C, 0x0B};
const uint8_t MonoInks[InkCount] = {0x07, 0x70, 0x0F, 0x07, 0x0F, 0x07};

struct Console {
    bool Mono;
    bool Enhanced;
    bool Mouse;
};

Console console;

}  // namespace

void console_start(bool mono) {
    console.Mono = mono;
    console.Enhanced = (peek_byte(BiosDataSegment, BiosKeyboardFlags3) & EnhancedKeyboardBit) != 0;
    console.Mouse = mouse_driver_usable(mouse_driver_buttons());
    clear_screen();
    hide_cursor();
    if (console.Mouse) {
        mouse_button_presses(0);  // forget presses from before
        mouse_show_pointer();
    }
}

void console_end() {
    if (console.Mouse) mouse_hide_pointer();
    // The last screen stays: the menu paints over it anyway, and run on its
    // own the companion leaves what it showed, with the cursor back below it.
    video_set_cursor_position(0, ScreenRows - 1, 0);
    show_cursor();
}

uint8_t ink(Ink role) { return console.Mono ? MonoInks[role] : ColourInks[role]; }

void put_bytes(int16_t row, int16_t column, Ink role, const uint8_t* bytes, int16_t length) {
    int16_t room = static_cast<int16_t>(ScreenColumns + 1 - column);
    if (length > room) length = room;
    print_at(row, column, ink(role), bytes, length);
}

void put_text(int16_t row, int16_t column, Ink role, const char* text) {
    put_bytes(row, column, role, reinterpret_cast<const uint8_t*>(text), text_length(text));
}

void put_number(int16_t row, int16_t column, Ink role, int16_t value) {
    uint8_t digits[6];
    put_bytes(row, column, role, digits, format_number(value, digits));
}

void fill_row(int16_t row, Ink role) {
    uint8_t blanks[ScreenColumns];
    for (uint8_t& b : blanks) b = ' ';
    print_at(row, 1, ink(role), blanks, ScreenColumns);
}

void clear_rows(int16_t first, int16_t last) {
    for (int16_t row = first; row <= last; ++row) fill_row(row, InkPlain);
}

void show_text_cursor(int16_t row, int16_t column) {
    video_set_cursor_position(0, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
    show_cursor();
}

void hide_text_cursor() { hide_cursor(); }

ConsoleInput poll_console() {
    ConsoleInput input = {InputNothing, 0, 0, 0, 0};
    if (keyboard_key_waiting(console.Enhanced)) {
        uint16_t key = keyboard_read_key(console.Enhanced);
        input.Kind = InputKey;
        input.Character = static_cast<uint8_t>(key & 0xFF);
        input.Scan = static_cast<uint8_t>(key >> 8);
        // The separate cursor keys of the enhanced keyboard act as their keypad twins.
        if (input.Character == ExtendedKeyPrefix && input.Scan != 0) input.Character = 0;
        return input;
    }
    if (console.Mouse && mouse_button_presses(0) > 0) {
        uint16_t x = 0, y = 0;
        mouse_get_position(&x, &y);
        input.Kind = InputClick;
        input.Column = static_cast<int16_t>(x / PixelsPerCell + 1);
        input.Row = static_cast<int16_t>(y / PixelsPerCell + 1);
    }
    return input;
}

ConsoleInput tick_console(ConsoleClock* now) {
    end_pass();
    DosTime time = time_of_day();
    if (now != nullptr) *now = ConsoleClock{time.Hour, time.Minute, time.Second};
    return poll_console();
}

ConsoleInput wait_console() {
    for (;;) {
        ConsoleInput input = tick_console(nullptr);
        if (input.Kind != InputNothing) return input;
    }
}

bool is_escape(const ConsoleInput& input) { return input.Kind == InputKey && input.Character == 0x1B; }

bool is_enter(const ConsoleInput& input) { return input.Kind == InputKey && input.Character == 0x0D; }
