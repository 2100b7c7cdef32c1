// Test inputs made as users make them, by the authoring tools' own libraries:
// a Screen.VX from 2000 cells, a page file from its entries.
#ifndef KESTA_TESTS_COMMON_TEST_INPUTS_H
#define KESTA_TESTS_COMMON_TEST_INPUTS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// "Screen.VX" of 2000 cells (character low, attribute high) as kesta-vx
// encodes it, padded with zero bytes to 548 bytes.
std::vector<uint8_t> screen_file(const std::vector<uint16_t>& cells);

struct PageEntry {
    std::string Title, Directory, Command;
};

// A page file as kesta-page writes it from a source that lists the entries
// as [a], [b], ... (every byte written as its glyph): each field padded with
// blanks to 30 bytes, the entries not listed zero bytes. With size the file is
// cut or zero-filled to it.
std::vector<uint8_t> page_file(const std::vector<PageEntry>& entries, size_t size = 1530);

#endif
