// File and console output for the DOS test helpers, on int 21h.
#include "tests/dos/helpers/helper_io.h"

#include "platform/dos/machine.h"

using dos::Regs;
using dos::intr;
using dos::near;
using dos::regs;

namespace helper {

namespace {
int16_t handle_or_error(const Regs& r) { return r.carry ? -1 : static_cast<int16_t>(r.ax); }
}  // namespace

int16_t open_append(const char* name) {
    Regs r = regs(0x3D02);
    r.dx = near(name);
    intr<0x21>(r);
    if (r.carry) return create_file(name);
    int16_t handle = static_cast<int16_t>(r.ax);
    r = regs(0x4202);  // seek to the end
    r.bx = static_cast<uint16_t>(handle);
    intr<0x21>(r);
    return handle;
}

int16_t create_file(const char* name) {
    Regs r = regs(0x3C00);
    r.dx = near(name);
    intr<0x21>(r);
    return handle_or_error(r);
}

int16_t open_read(const char* name) {
    Regs r = regs(0x3D00);
    r.dx = near(name);
    intr<0x21>(r);
    return handle_or_error(r);
}

uint16_t read(int16_t handle, void* buffer, uint16_t count) {
    Regs r = regs(0x3F00);
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.dx = near(buffer);
    intr<0x21>(r);
    return r.carry ? 0 : r.ax;
}

void write(int16_t handle, const void* bytes, uint16_t count) {
    Regs r = regs(0x4000);
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.dx = near(bytes);
    intr<0x21>(r);
}

void write_text(int16_t handle, const char* text) {
    uint16_t n = 0;
    while (text[n] != 0) ++n;
    write(handle, text, n);
}

void close(int16_t handle) {
    Regs r = regs(0x3E00);
    r.bx = static_cast<uint16_t>(handle);
    intr<0x21>(r);
}

bool exists(const char* name) {
    int16_t handle = open_read(name);
    if (handle < 0) return false;
    close(handle);
    return true;
}

void add_bytes(Line& line, const uint8_t* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count && line.Length < sizeof line.Bytes; ++i) {
        line.Bytes[line.Length++] = static_cast<char>(bytes[i]);
    }
}

void add(Line& line, const char* text) {
    uint16_t n = 0;
    while (text[n] != 0) ++n;
    add_bytes(line, reinterpret_cast<const uint8_t*>(text), n);
}

void add_number(Line& line, uint32_t value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        char c[2] = {digits[--n], 0};
        add(line, c);
    }
}

void add_hex(Line& line, uint32_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        char c[2] = {"0123456789ABCDEF"[(value >> (4 * i)) & 0xF], 0};
        add(line, c);
    }
}

void append_line(const char* name, const Line& line) {
    int16_t handle = open_append(name);
    if (handle < 0) return;
    write(handle, line.Bytes, line.Length);
    write(handle, "\r\n", 2);
    close(handle);
}

void add_current_directory(Line& line) {
    Regs r = regs(0x1900);
    intr<0x21>(r);
    char drive[4] = {static_cast<char>('A' + dos::low(r.ax)), ':', '\\', 0};
    add(line, drive);
    static uint8_t path[64];
    r = regs(0x4700);
    r.dx = 0;
    r.si = near(path);
    intr<0x21>(r);
    if (r.carry) path[0] = 0;
    add(line, reinterpret_cast<const char*>(path));
}

uint16_t tail_number() {
    uint16_t number = 0;
    for (uint8_t i = 0; i < __psp.TailLength; ++i) {
        uint8_t c = __psp.Tail[i];
        if (c >= '0' && c <= '9') number = static_cast<uint16_t>(number * 10 + (c - '0'));
    }
    return number;
}

uint16_t hex_digit(uint8_t c) {
    if (c >= '0' && c <= '9') return static_cast<uint16_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint16_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint16_t>(c - 'a' + 10);
    return 0xFFFF;
}

}  // namespace helper
