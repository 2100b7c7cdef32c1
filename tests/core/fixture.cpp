// Test fixtures and data builders.
#include "tests/core/fixture.h"

std::vector<uint8_t> encode_plane(const std::vector<uint8_t>& plane) {
    std::vector<uint8_t> out;
    auto literal = [&](uint8_t b) {
        out.push_back(b);
        if (b == 0xFF) out.push_back(0);
    };
    int pending = 0;
    auto flush = [&](uint8_t b) {
        if (pending == 1 || pending == 2) {
            for (int i = 0; i < pending; ++i) literal(b);
        } else if (pending >= 3) {
            out.push_back(0xFF);
            out.push_back(static_cast<uint8_t>(pending));
        }
        pending = 0;
    };
    for (size_t i = 0; i < plane.size(); ++i) {
        if (i > 0 && plane[i] == plane[i - 1]) {
            if (++pending == 255) {
                out.push_back(0xFF);
                out.push_back(0xFF);
                pending = 0;
            }
            continue;
        }
        if (i > 0) flush(plane[i - 1]);
        literal(plane[i]);
    }
    if (!plane.empty()) flush(plane.back());
    return out;
}

std::vector<uint8_t> encode_screen(const std::vector<uint16_t>& cells) {
    std::vector<uint8_t> characters, attributes;
    for (uint16_t cell : cells) {
        characters.push_back(static_cast<uint8_t>(cell & 0xFF));
        attributes.push_back(static_cast<uint8_t>(cell >> 8));
    }
    std::vector<uint8_t> out = encode_plane(characters);
    std::vector<uint8_t> second = encode_plane(attributes);
    out.insert(out.end(), second.begin(), second.end());
    EXPECT_LE(out.size(), 548u) << "test background does not fit in 548 bytes";
    out.resize(548, 0);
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
    std::vector<uint8_t> out;
    auto field = [&](const std::string& text) {
        std::string padded = text;
        padded.resize(30, ' ');
        out.insert(out.end(), padded.begin(), padded.end());
    };
    for (const PageEntry& entry : entries) {
        field(entry.Title);
        field(entry.Directory);
        field(entry.Command);
    }
    out.resize(size, 0);
    return out;
}

void SimTest::SetUp() {
    sim::reset();
    menu = MenuState{};
}

void MenuTest::SetUp() {
    SimTest::SetUp();
    sim::write_file("C:\\MENU\\Screen.VX", encode_screen(sample_background()));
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
