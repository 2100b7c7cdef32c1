// Text screen output through video memory and the BIOS video services.
#include "core/display/text_output.h"

#include "core/pc_console.h"

namespace {

enum : uint16_t {
    MonochromeCrtcPort = 0x3B4,
    CursorShowMask = 0x1FFF,      // keeps the low five bits of CH and all of CL
    VideoPageCells = 0x4000,      // 32 KB: no mode has a text page beyond it
};

// Rows of the current text mode: what the BIOS records on an EGA/VGA, else 25.
uint16_t mode_rows() {
    if (!video_ega_present()) return ScreenRows;
    return static_cast<uint16_t>(peek_byte(BiosDataSegment, BiosRowsMinusOne) + 1);
}

// The adapter decides where the text screen lives.
uint16_t video_segment() {
    return peek_word(BiosDataSegment, BiosCrtcPort) == MonochromeCrtcPort ? VideoSegmentMono
                                                                         : VideoSegmentColour;
}

void set_cursor_bits(bool visible) {
    VideoMode mode = video_get_mode();
    uint16_t shape = video_get_cursor_shape(mode.Page);
    shape = visible ? static_cast<uint16_t>(shape & CursorShowMask)
                    : static_cast<uint16_t>(shape | CursorHiddenBit);
    video_set_cursor_shape(shape, mode.Mode);
}

}  // namespace

void print_at(int16_t row, int16_t column, uint8_t attribute, const uint8_t* text, int16_t length) {
    if (length <= 0) return;
    int32_t width = peek_word(BiosDataSegment, BiosVideoColumns);
    int32_t cell = (static_cast<int32_t>(row) - 1) * width + (column - 1);
    uint16_t segment = video_segment();
    for (int16_t i = 0; i < length; ++i, ++cell) {
        if (cell < 0 || cell >= ScreenCells) continue;
        video_store(segment, static_cast<uint16_t>(cell), make_cell(text[i], attribute));
    }
}

void show_screen_image(const ScreenCell* image) {
    uint16_t segment = video_segment();
    video_copy(segment, image, ScreenCells);
    uint32_t width = peek_word(BiosDataSegment, BiosVideoColumns);
    uint32_t end = mode_rows() * width;
    if (end > VideoPageCells) end = VideoPageCells;
    for (uint32_t cell = ScreenRows * width; cell < end; ++cell) {
        video_store(segment, static_cast<uint16_t>(cell), BlankCell);
    }
}

void clear_screen() {
    VideoMode mode = video_get_mode();
    video_clear_window(PlainAttribute, static_cast<uint8_t>(mode_rows() - 1),
                       static_cast<uint8_t>(mode.Columns - 1));
    video_set_cursor_position(0, 0, 0);
}

ConsoleLook read_console_look() {
    return {video_get_cursor_shape(video_get_mode().Page), video_blink_enabled()};
}

void set_console_look(const ConsoleLook& look) {
    if (video_blink_enabled() != look.Blink) video_set_blink(look.Blink);
    video_set_cursor_shape(look.CursorShape, video_get_mode().Mode);
}

void keep_console_look(const ConsoleLook& look) {
    uint16_t hidden = video_get_cursor_shape(video_get_mode().Page) & CursorHiddenBit;
    set_console_look({static_cast<uint16_t>((look.CursorShape & ~CursorHiddenBit) | hidden), look.Blink});
}

void hide_cursor() { set_cursor_bits(false); }

void show_cursor() { set_cursor_bits(true); }

void beep() { video_teletype(7); }
