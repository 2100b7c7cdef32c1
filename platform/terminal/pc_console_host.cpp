// The PC console services on the terminal: BIOS data, video memory, int 10h, int 16h and int 33h.
#include "platform/terminal/pc_console_host.h"

#include "core/pc_console.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_screen.h"

namespace {

// The mouse driver's interrupt vector, when the terminal has a mouse: any
// non-zero address whose byte is not a bare interrupt return (CFh).
const uint16_t MouseVectorSegment = 0xC800;
const uint16_t MouseVectorOffset = 0x0010;
const uint8_t MouseVectorByte = 0xEA;  // a far jump, as a resident driver's entry might hold

bool is_video(uint16_t segment) { return segment == VideoSegmentColour || segment == VideoSegmentMono; }

// Keys are read in the menu's modes: the first look at the keyboard brings the
// screen up, as the first update would.
void take_terminal() {
    if (!terminal.Screen.Started) terminal_update();
}

}  // namespace

// The host's answers to the mouse vector test; dos_services_host.cpp reports the
// vector itself.
bool host_mouse_vector(uint16_t* segment, uint16_t* offset) {
    if (!terminal.Screen.HasMouse) {
        *segment = *offset = 0;
        return false;
    }
    *segment = MouseVectorSegment;
    *offset = MouseVectorOffset;
    return true;
}

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    if (segment == BiosDataSegment) {
        switch (offset) {
        case BiosVideoColumns: return ScreenColumns;
        case BiosVideoColumns + 1: return 0;
        case BiosCrtcPort: return 0xD4;
        case BiosCrtcPort + 1: return 0x03;
        case BiosRowsMinusOne: return ScreenRows - 1;
        case BiosKeyboardFlags3: return 0x10;  // enhanced keyboard
        default: return 0;
        }
    }
    if (terminal.Screen.HasMouse && segment == MouseVectorSegment && offset == MouseVectorOffset)
        return MouseVectorByte;
    if (is_video(segment) && offset < 2 * ScreenCells) {
        uint16_t cell = terminal.Screen.Cells[offset / 2];
        return static_cast<uint8_t>((offset & 1) ? cell >> 8 : cell & 0xFF);
    }
    return 0;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(peek_byte(segment, offset) |
                                 (peek_byte(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void video_store(uint16_t segment, uint16_t index, uint16_t cell) {
    if (is_video(segment) && index < ScreenCells) terminal.Screen.Cells[index] = cell;
}

void video_copy(uint16_t segment, const uint16_t* cells, uint16_t count) {
    if (!is_video(segment)) return;
    for (uint16_t i = 0; i < count && i < ScreenCells; ++i) terminal.Screen.Cells[i] = cells[i];
}

VideoMode video_get_mode() { return VideoMode{ScreenColumns, 3, 0}; }

bool video_ega_present() { return true; }

// A terminal has no blink bit to keep: attributes are drawn as cell styles.
bool video_blink_enabled() { return true; }

void video_set_blink(bool) {}

void video_clear_window(uint8_t attribute, uint8_t last_row, uint8_t last_column) {
    for (int row = 0; row <= last_row && row < ScreenRows; ++row)
        for (int column = 0; column <= last_column && column < ScreenColumns; ++column)
            terminal.Screen.Cells[row * ScreenColumns + column] = static_cast<uint16_t>(0x20 | (attribute << 8));
    // A clear of the whole screen reaches the terminal as a real clear, at once:
    // whatever another writer left there goes too, and the repaint follows.
    if (last_row >= ScreenRows - 1 && last_column >= ScreenColumns - 1) terminal_clear_now(attribute);
}

void video_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    if (page != 0) return;
    terminal.Screen.CursorRow = row < ScreenRows ? row : ScreenRows - 1;
    terminal.Screen.CursorColumn = column < ScreenColumns ? column : ScreenColumns - 1;
}

uint16_t video_get_cursor_shape(uint8_t) { return terminal.Screen.CursorShape; }

void video_set_cursor_shape(uint16_t shape, uint8_t) { terminal.Screen.CursorShape = shape; }

void video_teletype(uint8_t character) {
    if (character == 0x07) {
        terminal_beep();
        return;
    }
    // Other characters: written at the cursor, which moves on (no scrolling).
    int index = terminal.Screen.CursorRow * ScreenColumns + terminal.Screen.CursorColumn;
    if (character == 0x0D) {
        terminal.Screen.CursorColumn = 0;
    } else if (character == 0x0A) {
        if (terminal.Screen.CursorRow < ScreenRows - 1) ++terminal.Screen.CursorRow;
    } else if (character == 0x08) {
        if (terminal.Screen.CursorColumn > 0) --terminal.Screen.CursorColumn;
    } else {
        terminal.Screen.Cells[index] = static_cast<uint16_t>((terminal.Screen.Cells[index] & 0xFF00) | character);
        if (index < ScreenCells - 1) {
            ++index;
            terminal.Screen.CursorRow = static_cast<uint8_t>(index / ScreenColumns);
            terminal.Screen.CursorColumn = static_cast<uint8_t>(index % ScreenColumns);
        }
    }
}

bool keyboard_key_waiting(bool) {
    take_terminal();
    input_poll();
    return terminal.Input.KeyCount > 0;
}

uint16_t keyboard_read_key(bool) {
    take_terminal();
    return input_pop_key();
}

uint16_t mouse_reset(uint16_t* buttons) {
    terminal.Input.LeftPresses = terminal.Input.RightPresses = 0;
    terminal.Screen.PointerLevel = -1;
    if (!terminal.Screen.HasMouse) {
        *buttons = 0;
        return 0;
    }
    *buttons = 2;
    return 0xFFFF;
}

uint16_t mouse_state_size() { return terminal.Screen.HasMouse ? 64 : 0; }

// The terminal draws its own pointer; the driver's show/hide counter is all
// there is to keep.
void mouse_show_pointer() {
    if (terminal.Screen.PointerLevel < 0) ++terminal.Screen.PointerLevel;
}

void mouse_hide_pointer() {
    if (terminal.Screen.PointerLevel > -32767) --terminal.Screen.PointerLevel;
}

void mouse_get_position(uint16_t* x, uint16_t* y) {
    int column = terminal.Input.MouseColumn > 0 ? terminal.Input.MouseColumn : 1;
    int row = terminal.Input.MouseRow > 0 ? terminal.Input.MouseRow : 1;
    *x = static_cast<uint16_t>((column - 1) * 8);
    *y = static_cast<uint16_t>((row - 1) * 8);
}

// The presses come from what the pass's wait and key check have read: reading the
// terminal here too would take keys typed ahead away from the next program.
uint16_t mouse_button_presses(uint16_t button) {
    uint16_t* counter = button == 0 ? &terminal.Input.LeftPresses : button == 1 ? &terminal.Input.RightPresses : nullptr;
    if (counter == nullptr) return 0;
    uint16_t presses = *counter;
    *counter = 0;
    return presses;
}
