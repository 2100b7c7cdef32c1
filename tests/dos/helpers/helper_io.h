// File and console output for the DOS test helpers (handles, create, append, write,
// print), and the one number a helper's command tail may give.
#ifndef KESTA_TESTS_DOS_HELPER_IO_H
#define KESTA_TESTS_DOS_HELPER_IO_H

#include <stdint.h>

namespace helper {

// Function 3Dh mode 2 and 3Ch: opens name for writing at its end, or creates it.
// Returns the handle, or -1.
int16_t open_append(const char* name);
// Function 3Ch: creates or truncates name. Returns the handle, or -1.
int16_t create_file(const char* name);
// Function 3Dh mode 0. Returns the handle, or -1.
int16_t open_read(const char* name);
uint16_t read(int16_t handle, void* buffer, uint16_t count);
void write(int16_t handle, const void* bytes, uint16_t count);
void write_text(int16_t handle, const char* text);
void close(int16_t handle);
bool exists(const char* name);

// A small text line under construction.
struct Line {
    char Bytes[300];
    uint16_t Length;
};
void add(Line& line, const char* text);
void add_bytes(Line& line, const uint8_t* bytes, uint16_t count);
void add_number(Line& line, uint32_t value);
void add_hex(Line& line, uint32_t value, int digits);
// Appends the line and CR LF to the file name.
void append_line(const char* name, const Line& line);

// The current drive and directory, as "C:\DIR".
void add_current_directory(Line& line);

// The digits of the program's command tail as one number (0 when there are none).
uint16_t tail_number();

// The value of one hexadecimal digit (either case), or FFFFh for any other byte.
uint16_t hex_digit(uint8_t c);

}  // namespace helper

#endif
