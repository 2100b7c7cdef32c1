// The DOS calls whose outcome goes to DosError: data file open and read, directory change.
#ifndef KESTA_CORE_DOS_CALLS_H
#define KESTA_CORE_DOS_CALLS_H

#include <stdint.h>

// Opens name for reading in compatibility mode; the handle goes to FileHandle,
// the outcome to DosError.
void open_data_file(const uint8_t* name, int16_t length);

// Reads count bytes from FileHandle into buffer. DosError becomes 0 when all
// came, -1 when fewer came, else the DOS error code.
void read_data_file(uint8_t* buffer, uint16_t count);

// Changes directory; the outcome goes to DosError.
void enter_directory(const uint8_t* path, int16_t length);

#endif
