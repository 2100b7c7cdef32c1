// The two ways the program ends: the command "x", and a data file that failed.
#ifndef KESTA_CORE_PROGRAM_END_H
#define KESTA_CORE_PROGRAM_END_H

#include <stdint.h>

// Ends the process with exit code 0 (the command "x").
[[noreturn]] void end_program();

// Ends the process with exit code 1 after a data file could not be opened or
// read: when the menu was painted, hides the pointer, clears the screen and shows
// the cursor; then one line on the error stream names the file and the reason
// taken from DosError (for -1: "holds fewer than <expected_bytes> bytes").
[[noreturn]] void end_program_failed(const uint8_t* file_name, int16_t name_length,
                                     int16_t expected_bytes);

#endif
