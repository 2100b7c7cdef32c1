// Polling the keyboard and the mouse once per pass, without waiting.
#include "core/input.h"

#include "core/menu_state.h"
#include "core/pc_console.h"

namespace {

enum : uint8_t { EnhancedKeyboardBit = 0x10, ExtendedKeyPrefix = 0xE0 };
enum : int16_t { PixelsPerCell = 8 };

void choose_input_services() {
    menu.EnhancedKeyboard = (peek_byte(BiosDataSegment, BiosKeyboardFlags3) & EnhancedKeyboardBit) != 0;
    menu.InputChosen = true;
}

}  // namespace

void poll_input() {
    if (!menu.InputChosen) choose_input_services();

    menu.KeyCode = 0;
    menu.ScanCode = 0;
    if (keyboard_key_waiting(menu.EnhancedKeyboard)) {
        uint16_t key = keyboard_read_key(menu.EnhancedKeyboard);
        menu.KeyCode = static_cast<int16_t>(key & 0xFF);
        menu.ScanCode = static_cast<int16_t>(key >> 8);
        // The separate cursor keys of the enhanced keyboard act as their keypad twins.
        if (menu.KeyCode == ExtendedKeyPrefix && menu.ScanCode != 0) menu.KeyCode = 0;
    }

    menu.LeftPresses = 0;
    menu.RightPresses = 0;
    if (menu.MouseAvailable) {
        menu.LeftPresses = static_cast<int16_t>(mouse_button_presses(0));
        menu.RightPresses = static_cast<int16_t>(mouse_button_presses(1));
    }
}

void read_mouse_position() {
    uint16_t x = 0, y = 0;
    mouse_get_position(&x, &y);
    menu.MouseColumn = static_cast<int16_t>(x / PixelsPerCell + 1);
    menu.MouseRow = static_cast<int16_t>(y / PixelsPerCell + 1);
}
