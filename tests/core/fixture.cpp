// Test fixtures and data builders.
#include "tests/core/fixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "codepage/cp437_text.h"
#include "tools/common/source_lines.h"

std::vector<uint16_t> sample_background() {
    std::vector<uint16_t> cells;
    for (int row = 0; row < 25; ++row) {
        uint16_t attribute = row % 2 == 0 ? 0x1E00 : 0x0200;
        for (int column = 0; column < 80; ++column) {
            uint8_t character = (column == 0 || column == 79) ? '|' : static_cast<uint8_t>('A' + row);
            cells.push_back(static_cast<uint16_t>(attribute | character));
        }
    }
    return cells;
}

namespace {

const char ScreenHeader[] =
    "# A stored screen of the core tests; tests/core/screens/README.md has the format.\n";

// The dump of 2000 cells: 25 rows of glyphs between bars, then 25 rows of
// attributes, two hex digits a cell.
std::string screen_dump(const uint16_t* cells) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out = ScreenHeader;
    out += "characters\n";
    for (int row = 0; row < ScreenRows; ++row) {
        uint8_t bytes[ScreenColumns];
        for (int column = 0; column < ScreenColumns; ++column)
            bytes[column] = cell_character(cells[row * ScreenColumns + column]);
        out += "|" + cp437_text_to_utf8(bytes, ScreenColumns, NulGlyph::Marked) + "|\n";
    }
    out += "attributes\n";
    for (int row = 0; row < ScreenRows; ++row) {
        out += '|';
        for (int column = 0; column < ScreenColumns; ++column) {
            uint8_t attribute = cell_attribute(cells[row * ScreenColumns + column]);
            out += Hex[attribute >> 4];
            out += Hex[attribute & 0x0F];
        }
        out += "|\n";
    }
    return out;
}

// Reads a dump back into cells; false with the reason when it is not one.
bool parse_dump(const std::string& text, std::vector<uint16_t>& cells, std::string& error) {
    std::vector<std::string> lines;
    for_each_line(text, [&](int, const std::string& line) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    });
    if (lines.size() != 2 + 2 * ScreenRows || lines[0] != "characters" || lines[1 + ScreenRows] != "attributes") {
        error = "not \"characters\", 25 rows, \"attributes\", 25 rows";
        return false;
    }
    cells.assign(ScreenCells, 0);
    for (int row = 0; row < ScreenRows; ++row) {
        const std::string& glyphs = lines[1 + row];
        const std::string& hex = lines[2 + ScreenRows + row];
        std::string bytes;
        if (glyphs.size() < 2 || glyphs.front() != '|' || glyphs.back() != '|' ||
            !utf8_to_cp437_text(glyphs.substr(1, glyphs.size() - 2), bytes, error) || bytes.size() != 80 ||
            hex.size() != 2 + 2 * ScreenColumns || hex.front() != '|' || hex.back() != '|') {
            error = "row " + std::to_string(row + 1) + " is not 80 cells between bars " + error;
            return false;
        }
        for (int column = 0; column < ScreenColumns; ++column) {
            unsigned attribute = 0;
            if (sscanf(hex.c_str() + 1 + 2 * column, "%2x", &attribute) != 1) {
                error = "row " + std::to_string(row + 1) + ": an attribute is not hex";
                return false;
            }
            cells[row * ScreenColumns + column] =
                make_cell(static_cast<uint8_t>(bytes[column]), static_cast<uint8_t>(attribute));
        }
    }
    return true;
}

std::string describe_cell(uint16_t cell) {
    uint8_t character = cell_character(cell);
    char hex[16];
    snprintf(hex, sizeof hex, "%02X/%02X", character, cell_attribute(cell));
    return "'" + cp437_text_to_utf8(&character, 1, NulGlyph::Marked) + "' " + hex;
}

}  // namespace

void expect_stored_screen(const std::string& name) {
    const std::string path = std::string(KESTA_TEST_SCREENS_DIR) + "/" + name + ".txt";
    const std::string actual = screen_dump(sim::pc().Video);
    const char* update = getenv("KESTA_UPDATE_SCREENS");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        std::cout << "rewrote " << path << "\n";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "no stored screen " << path
                      << "; KESTA_UPDATE_SCREENS=1 writes it from this run";
        return;
    }
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (stored == actual) return;
    std::vector<uint16_t> expected;
    std::string error;
    if (!parse_dump(stored, expected, error)) {
        ADD_FAILURE() << path << ": " << error;
        return;
    }
    std::ostringstream differences;
    int count = 0;
    for (int i = 0; i < ScreenCells; ++i) {
        if (expected[i] == sim::pc().Video[i]) continue;
        if (++count <= 40)
            differences << "  row " << i / ScreenColumns + 1 << ", column " << i % ScreenColumns + 1
                        << ": expected " << describe_cell(expected[i]) << ", actual "
                        << describe_cell(sim::pc().Video[i]) << "\n";
    }
    if (count == 0) return;  // the same cells; only comments or layout differ
    ADD_FAILURE() << count << " cells differ from " << path << " (character/attribute in hex):\n"
                  << differences.str() << (count > 40 ? "  ...\n" : "")
                  << "If the change is meant, KESTA_UPDATE_SCREENS=1 rewrites the stored screens.";
}

void SimTest::SetUp() {
    sim::reset();
    menu = MenuState{};
}

void MenuTest::SetUp() {
    SimTest::SetUp();
    sim::write_file("C:\\MENU\\Screen.VX", screen_file(sample_background()));
}

void MenuTest::start() {
    ASSERT_EQ(run([] {
                  start_up();
                  enter_menu();
              }),
              -1)
        << pc().Message;
}

int MenuTest::press(uint8_t character, uint8_t scan) {
    pc().Keys.push_back({character, scan});
    return run(run_pass);
}

std::vector<std::string> MenuTest::events(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> found;
    for (const std::string& entry : sim::pc().Log) {
        for (const std::string& prefix : prefixes) {
            if (entry.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(entry);
                break;
            }
        }
    }
    return found;
}
