// Test inputs for the DOS tests: Screen.VX and page files made as users make
// them, by kesta-vx and kesta-page of the same build, from readable sources.
#ifndef KESTA_TESTS_DOS_TEST_INPUTS_H
#define KESTA_TESTS_DOS_TEST_INPUTS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct Entry {
    std::string Title, Directory, Command;
};

// Bytes as a source's text: every byte its code page 437 glyph.
std::string source_text(const std::string& bytes);

// Runs "TOOL COMMAND SOURCE -o FILE" on source; FILE's bytes.
std::vector<uint8_t> run_tool(const char* tool, const char* command, const std::string& source);

// "Screen.VX" of 2000 cells (character low, attribute high).
std::vector<uint8_t> screen_file(const std::vector<uint16_t>& cells);

// A page file: the entries as [a], [b], ..., cut or zero-filled to size.
std::vector<uint8_t> page_file(const std::vector<Entry>& entries, size_t size = 1530);

#endif
