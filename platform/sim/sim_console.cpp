// The simulated PC console: BIOS data, video memory, int 10h, int 16h and int 33h.
#include <string>

#include "core/pc_console.h"
#include "platform/sim/sim_pc.h"

using sim::pc;

namespace {

uint16_t adapter_segment() {
    uint16_t port = static_cast<uint16_t>(pc().Bios[BiosCrtcPort] | (pc().Bios[BiosCrtcPort + 1] << 8));
    return port == 0x3B4 ? VideoSegmentMono : VideoSegmentColour;
}

void log(const std::string& entry) { pc().Log.push_back(entry); }

// Rows of the mode: the BIOS data's count on an EGA/VGA, within video memory.
int mode_rows() {
    int rows = pc().Ega ? pc().Bios[BiosRowsMinusOne] + 1 : ScreenRows;
    return rows > sim::MaxScreenRows ? sim::MaxScreenRows : rows;
}

}  // namespace

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    if (segment == BiosDataSegment) return offset < 256 ? pc().Bios[offset] : 0;
    const sim::MouseDriver& mouse = pc().Mouse;
    if (segment == mouse.Vector.Segment && offset == mouse.Vector.Offset) return mouse.VectorByte;
    return 0;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(peek_byte(segment, offset) | (peek_byte(segment, offset + 1) << 8));
}

void video_store(uint16_t segment, uint16_t index, uint16_t cell) {
    if (segment != adapter_segment() || index >= mode_rows() * ScreenColumns) {
        ++pc().WrongSegmentWrites;
        return;
    }
    pc().Video[index] = cell;
}

void video_copy(uint16_t segment, const uint16_t* cells, uint16_t count) {
    log("screen image");
    for (uint16_t i = 0; i < count; ++i) video_store(segment, i, cells[i]);
}

VideoMode video_get_mode() { return pc().Mode; }

bool video_ega_present() { return pc().Ega; }

void video_clear_window(uint8_t attribute, uint8_t last_row, uint8_t last_column) {
    log("clear");
    for (int row = 0; row <= last_row && row < mode_rows(); ++row) {
        for (int column = 0; column <= last_column && column < ScreenColumns; ++column) {
            pc().Video[row * ScreenColumns + column] = static_cast<uint16_t>(0x20 | (attribute << 8));
        }
    }
}

bool video_blink_enabled() { return pc().Blink; }

void video_set_blink(bool blink) {
    pc().Blink = blink;
    log(blink ? "blink on" : "blink off");
}

void video_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    if (page != 0) return;
    pc().CursorRow = row;
    pc().CursorColumn = column;
}

uint16_t video_get_cursor_shape(uint8_t) { return pc().CursorShape; }

void video_set_cursor_shape(uint16_t shape, uint8_t mode) {
    bool was_visible = sim::cursor_visible();
    pc().CursorShape = shape;
    if (mode != pc().Mode.Mode) log("cursor shape with wrong mode");
    if (was_visible != sim::cursor_visible()) log(sim::cursor_visible() ? "cursor on" : "cursor off");
}

void video_teletype(uint8_t character) {
    if (character == 7) {
        ++pc().Beeps;
        log("beep");
    }
}

// The simulated PC draws at once and never waits: a pass's end is counted and logged.
void end_pass() {
    ++pc().PassesEnded;
    log("end of pass");
}

bool keyboard_key_waiting(bool enhanced) {
    if (enhanced != ((pc().Bios[BiosKeyboardFlags3] & 0x10) != 0)) log("keyboard services mismatch");
    return !pc().Keys.empty();
}

uint16_t keyboard_read_key(bool) {
    if (pc().Keys.empty()) {
        ++pc().ReadsWithoutKey;
        return 0;
    }
    sim::Key key = pc().Keys.front();
    pc().Keys.pop_front();
    return static_cast<uint16_t>(key.Character | (key.Scan << 8));
}

uint16_t mouse_reset(uint16_t* buttons) {
    log("mouse reset");
    *buttons = pc().Mouse.Buttons;
    pc().Mouse.PointerLevel = -1;
    return pc().Mouse.ResetResult;
}

uint16_t mouse_state_size() { return pc().Mouse.StateSize; }

void mouse_show_pointer() {
    ++pc().Mouse.Calls;
    if (pc().Mouse.PointerLevel < 0) ++pc().Mouse.PointerLevel;
    log("pointer show");
}

void mouse_hide_pointer() {
    ++pc().Mouse.Calls;
    --pc().Mouse.PointerLevel;
    log("pointer hide");
}

void mouse_get_position(uint16_t* x, uint16_t* y) {
    ++pc().Mouse.Calls;
    *x = pc().Mouse.X;
    *y = pc().Mouse.Y;
}

uint16_t mouse_button_presses(uint16_t button) {
    ++pc().Mouse.Calls;
    if (button > 1) return 0;
    uint16_t presses = pc().Mouse.Presses[button];
    pc().Mouse.Presses[button] = 0;
    return presses;
}
