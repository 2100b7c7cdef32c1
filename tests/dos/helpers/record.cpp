// RECORD.COM: a stand-in child (page entry or TALVERN.EXE) that logs its call and dumps the screen.
//
// Each run appends one line to C:\RECORD.LOG:
//   NAME=<program path> TAIL=[<command tail>] DIR=<drive:\dir> FREE=<paragraphs>
//   VIDEO=<mode>/<columns>/<rows>/<page> CURSOR=<shape> MSR=<mode select> ATC=<mode control>
//   FCB1=<drive>[<name and extension>] FCB2=... BREAK=<bit 7 of 0040:0071, 0 or 1>
// CURSOR is the shape int 10h 03h reads (hex, first scan line high), MSR the
// BIOS data byte 0040:0065 (hex; bit 5 set: attribute bit 7 blinks, where the
// BIOS keeps it), ATC the VGA attribute controller's mode control register 10h
// read from the adapter (hex; bit 3 set: attribute bit 7 blinks).
// The FCBs at 5Ch and 6Ch are what the parent parsed: the drive byte in
// decimal, then the 11 name-and-extension bytes.
// FREE is the block DOS gave this program at load, which for a .COM is the
// largest free block: the memory that a program started from the menu gets.
// and copies the text screen (B800h, or B000h when the CRT port is 3B4h) to the
// first free name C:\SCR00.BIN .. C:\SCR99.BIN. When the tail holds "/writedata"
// and C:\NEWPAGE.DAT exists, that file is copied to the page file named by the
// first number in the tail, in the current directory: the menu must read it
// again when the hand-over returns.
#include "platform/dos/machine.h"
#include "tests/dos/helpers/helper_io.h"

using namespace helper;

namespace {

uint8_t screen[8000];

uint8_t in_port(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

void out_port(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

// Reading the input status register puts the attribute controller's port
// 3C0h to taking an index; 20h in the index keeps the display on, and a last
// read leaves the port taking an index again.
uint8_t attribute_mode_control() {
    uint16_t status = static_cast<uint16_t>(dos::peekw(0x40, 0x63) + 6);
    dos::disable_interrupts();
    in_port(status);
    out_port(0x3C0, 0x30);
    uint8_t value = in_port(0x3C1);
    in_port(status);
    dos::enable_interrupts();
    return value;
}
uint8_t copy_buffer[4096];

bool contains(const uint8_t* text, uint16_t length, const char* word) {
    for (uint16_t i = 0; i < length; ++i) {
        uint16_t k = 0;
        while (word[k] != 0 && i + k < length && text[i + k] == static_cast<uint8_t>(word[k])) ++k;
        if (word[k] == 0) return true;
    }
    return false;
}

void add_program_path(Line& line) {
    // The environment ends with an empty entry; a count word and the path follow.
    uint16_t env = __psp.Environment;
    uint16_t i = 0;
    while (i < 0x7000 && !(dos::peekb(env, i) == 0 && dos::peekb(env, i + 1) == 0)) ++i;
    i = static_cast<uint16_t>(i + 4);
    while (dos::peekb(env, i) != 0) {
        char c[2] = {static_cast<char>(dos::peekb(env, i)), 0};
        add(line, c);
        ++i;
    }
}

void dump_screen() {
    uint16_t segment = dos::peekw(0x40, 0x63) == 0x3B4 ? 0xB000 : 0xB800;
    uint16_t columns = dos::peekw(0x40, 0x4A);
    uint16_t rows = static_cast<uint16_t>(dos::peekb(0x40, 0x84) + 1);
    uint16_t bytes = static_cast<uint16_t>(columns * rows * 2);
    if (bytes == 0 || bytes > sizeof screen) bytes = 4000;
    dos::far_read(screen, segment, dos::peekw(0x40, 0x4E), bytes);
    char name[] = "C:\\SCR00.BIN";
    for (int n = 0; n < 100; ++n) {
        name[6] = static_cast<char>('0' + n / 10);
        name[7] = static_cast<char>('0' + n % 10);
        if (!exists(name)) break;
    }
    int16_t handle = create_file(name);
    if (handle < 0) return;
    write(handle, screen, bytes);
    close(handle);
}

void write_page(const uint8_t* tail, uint16_t length) {
    char page[8];
    uint16_t i = 0, n = 0;
    while (i < length && !(tail[i] >= '0' && tail[i] <= '9')) ++i;
    while (i < length && n < 7 && tail[i] >= '0' && tail[i] <= '9') page[n++] = static_cast<char>(tail[i++]);
    page[n] = 0;
    if (n == 0) return;
    int16_t in = open_read("C:\\NEWPAGE.DAT");
    if (in < 0) return;
    int16_t out = create_file(page);
    if (out >= 0) {
        uint16_t got;
        while ((got = read(in, copy_buffer, sizeof copy_buffer)) > 0) write(out, copy_buffer, got);
        close(out);
    }
    close(in);
}

}  // namespace

extern "C" int dos_main() {
    const uint8_t* tail = __psp.Tail;
    uint16_t length = __psp.TailLength;
    uint16_t largest = static_cast<uint16_t>(__psp.MemoryTop - dos::own_segment());

    Line line = {};
    add(line, "NAME=");
    add_program_path(line);
    add(line, " TAIL=[");
    add_bytes(line, tail, length);
    add(line, "] DIR=");
    add_current_directory(line);
    add(line, " FREE=");
    add_number(line, largest);
    // The video state from the BIOS data area, in decimal.
    add(line, " VIDEO=");
    add_number(line, dos::peekb(0x40, 0x49));
    add(line, "/");
    add_number(line, dos::peekw(0x40, 0x4A));
    add(line, "/");
    add_number(line, dos::peekb(0x40, 0x84) + 1u);
    add(line, "/");
    add_number(line, dos::peekb(0x40, 0x62));
    dos::Regs r = dos::regs(0x0300);
    dos::intr<0x10>(r);
    add(line, " CURSOR=");
    add_hex(line, r.cx, 4);
    add(line, " MSR=");
    add_hex(line, dos::peekb(0x40, 0x65), 2);
    add(line, " ATC=");
    add_hex(line, attribute_mode_control(), 2);
    add(line, " FCB1=");
    add_number(line, __psp.Fcb1[0]);
    add(line, "[");
    add_bytes(line, __psp.Fcb1 + 1, 11);
    add(line, "] FCB2=");
    add_number(line, __psp.Fcb2[0]);
    add(line, "[");
    add_bytes(line, __psp.Fcb2 + 1, 11);
    add(line, "]");
    // A Ctrl-Break still pending from before this program started.
    add(line, " BREAK=");
    add_number(line, dos::peekb(0x40, 0x71) >> 7);
    append_line("C:\\RECORD.LOG", line);

    dump_screen();
    if (contains(tail, length, "/writedata")) write_page(tail, length);
    return 0;
}
