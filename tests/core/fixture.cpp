// Test fixtures and data builders.
#include "tests/core/fixture.h"

#include "tools/common/text437.h"
#include "tools/page/page_source.h"
#include "tools/vx/screen_source.h"

std::vector<uint8_t> screen_file(const std::vector<uint16_t>& cells) {
    EXPECT_EQ(cells.size(), static_cast<size_t>(ScreenCells));
    DesignedScreen screen{};
    for (size_t i = 0; i < cells.size() && i < static_cast<size_t>(ScreenCells); ++i) {
        screen.characters[i] = cell_character(cells[i]);
        screen.attributes[i] = cell_attribute(cells[i]);
    }
    std::vector<uint8_t> out = encode_screen(screen);
    EXPECT_LE(out.size(), static_cast<size_t>(PackedScreenBytes)) << "test background does not fit in 548 bytes";
    out.resize(PackedScreenBytes, 0);
    return out;
}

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

std::vector<uint8_t> page_file(const std::vector<PageEntry>& entries, size_t size) {
    EXPECT_LE(entries.size(), static_cast<size_t>(PageEntries));
    auto glyphs = [](const std::string& bytes) {
        return cp437_to_utf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
    };
    std::string source;
    char letter = 'a';
    for (const PageEntry& entry : entries) {
        source += std::string("[") + letter++ + "]\n";
        source += "title = " + glyphs(entry.Title) + "\n";
        source += "directory = " + glyphs(entry.Directory) + "\n";
        source += "command = " + glyphs(entry.Command) + "\n";
    }
    PageContents page;
    int number = 0;
    std::string error;
    EXPECT_TRUE(parse_page_source(source, page, number, error)) << error << "\n" << source;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&page);
    std::vector<uint8_t> out(bytes, bytes + sizeof page);
    out.resize(size, 0);
    return out;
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
