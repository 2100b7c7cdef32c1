// The PC console of the menu: BIOS data, text video memory, int 10h, int 16h and int 33h.
#include "core/pc_console.h"

#include "platform/dos/idle.h"
#include "platform/dos/machine.h"
#include "platform/dos/text_mode.h"

using dos::Regs;
using dos::intr;
using dos::regs;

uint8_t peek_byte(uint16_t segment, uint16_t offset) { return dos::peekb(segment, offset); }

uint16_t peek_word(uint16_t segment, uint16_t offset) { return dos::peekw(segment, offset); }

void video_store(uint16_t segment, uint16_t index, uint16_t cell) {
    dos::pokew(segment, static_cast<uint16_t>(index * 2), cell);
}

void video_copy(uint16_t segment, const uint16_t* cells, uint16_t count) {
    dos::far_write_words(segment, 0, cells, count);
}

VideoMode video_get_mode() {
    Regs r = regs(0x0F00);
    intr<0x10>(r);
    return {dos::high(r.ax), dos::low(r.ax), dos::high(r.bx)};
}

// The menu otherwise never sets a video mode: it paints into whatever 80-column
// text screen it finds. But a program started from an entry (a game) may end in
// a graphics mode, in 40 columns or on another display page, and the menu would
// then write to a screen nobody sees, for the rest of the session, and "x"
// would leave the user in that mode. So at start and after each child the text
// screen is set back, and only then.
void dos::ensure_text_screen() {
    VideoMode mode = video_get_mode();
    uint8_t number = mode.Mode & 0x7F;  // bit 7: the screen was not cleared
    bool text_80 = (number == 2 || number == 3 || number == 7) && mode.Columns == 80;
    if (!text_80) {
        bool mono = peek_word(BiosDataSegment, BiosCrtcPort) == 0x3B4;
        Regs r = regs(mono ? 0x0007 : 0x0003);
        intr<0x10>(r);  // a mode set also selects page 0
    } else if (mode.Page != 0) {
        Regs r = regs(0x0500);
        intr<0x10>(r);
    }
}

namespace {

enum : uint16_t {
    AttributeControllerPort = 0x3C0,  // index and data writes
    AttributeDataReadPort = 0x3C1,
    InputStatusOffset = 6,            // from the CRT controller port: 3DAh or 3BAh
};
enum : uint8_t {
    ModeControlIndex = 0x30,  // register 10h, with bit 5 set to keep the display on
    BlinkBit = 0x08,          // mode control: attribute bit 7 blinks
    ModeSelectBlinkBit = 0x20,
};

uint8_t in_port(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

void out_port(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

bool vga_present() {
    Regs r = regs(0x1A00);
    intr<0x10>(r);
    return dos::low(r.ax) == 0x1A;
}

// A read of the input status register sets port 3C0h to take an index; the
// index is written with bit 5 set, so that the screen does not go blank, and
// the register then reads at 3C1h. A last read of the status register leaves
// 3C0h taking an index again.
uint8_t attribute_mode_control() {
    uint16_t status = static_cast<uint16_t>(peek_word(BiosDataSegment, BiosCrtcPort) + InputStatusOffset);
    dos::disable_interrupts();
    in_port(status);
    out_port(AttributeControllerPort, ModeControlIndex);
    uint8_t value = in_port(AttributeDataReadPort);
    in_port(status);
    dos::enable_interrupts();
    return value;
}

}  // namespace

bool video_blink_enabled() {
    if (vga_present()) return (attribute_mode_control() & BlinkBit) != 0;
    return (peek_byte(BiosDataSegment, BiosModeSelect) & ModeSelectBlinkBit) != 0;
}

void video_set_blink(bool blink) {
    Regs r = regs(0x1003);
    r.bx = blink ? 1 : 0;
    intr<0x10>(r);
}

bool video_ega_present() {
    Regs r = regs(0x1200);
    r.bx = 0x0010;
    intr<0x10>(r);
    return dos::low(r.bx) != 0x10;
}

void video_clear_window(uint8_t attribute, uint8_t last_row, uint8_t last_column) {
    Regs r = regs(0x0600);
    r.bx = static_cast<uint16_t>(attribute << 8);
    r.cx = 0;
    r.dx = static_cast<uint16_t>(last_row << 8 | last_column);
    intr<0x10>(r);
}

void video_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    Regs r = regs(0x0200);
    r.bx = static_cast<uint16_t>(page << 8);
    r.dx = static_cast<uint16_t>(row << 8 | column);
    intr<0x10>(r);
}

uint16_t video_get_cursor_shape(uint8_t page) {
    Regs r = regs(0x0300);
    r.bx = static_cast<uint16_t>(page << 8);
    intr<0x10>(r);
    return r.cx;
}

void video_set_cursor_shape(uint16_t shape, uint8_t mode) {
    Regs r = regs(static_cast<uint16_t>(0x0100 | mode));
    r.cx = shape;
    intr<0x10>(r);
}

void video_teletype(uint8_t character) {
    Regs r = regs(static_cast<uint16_t>(0x0E00 | character));
    r.bx = 0;  // page 0
    intr<0x10>(r);
}

bool keyboard_key_waiting(bool enhanced) {
    Regs r = regs(enhanced ? 0x1100 : 0x0100);
    intr<0x16>(r);
    return !r.zero;
}

uint16_t keyboard_read_key(bool enhanced) {
    Regs r = regs(enhanced ? 0x1000 : 0x0000);
    intr<0x16>(r);
    return r.ax;
}

uint16_t mouse_reset(uint16_t* buttons) {
    Regs r = regs(0x0000);
    intr<0x33>(r);
    *buttons = r.bx;
    return r.ax;
}

uint16_t mouse_state_size() {
    Regs r = regs(0x0015);
    intr<0x33>(r);
    return r.bx;
}

void mouse_show_pointer() {
    Regs r = regs(0x0001);
    intr<0x33>(r);
}

void mouse_hide_pointer() {
    Regs r = regs(0x0002);
    intr<0x33>(r);
}

void mouse_get_position(uint16_t* x, uint16_t* y) {
    Regs r = regs(0x0003);
    intr<0x33>(r);
    *x = r.cx;
    *y = r.dx;
}

uint16_t mouse_button_presses(uint16_t button) {
    Regs r = regs(0x0005);
    r.bx = button;
    intr<0x33>(r);
    return r.bx;
}

// Nothing to flush: the menu writes video memory itself.
void end_pass() { dos::idle_until_interrupt(); }
