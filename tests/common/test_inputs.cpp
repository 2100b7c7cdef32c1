// Test inputs built with kesta-vx's and kesta-page's own libraries.
#include "tests/common/test_inputs.h"

#include <gtest/gtest.h>

#include "codepage/cp437_text.h"
#include "core/display/screen_image.h"
#include "core/pages/menu_table.h"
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

std::vector<uint8_t> page_file(const std::vector<PageEntry>& entries, size_t size) {
    EXPECT_LE(entries.size(), static_cast<size_t>(PageEntries));
    auto glyphs = [](const std::string& bytes) {
        return cp437_text_to_utf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), NulGlyph::Marked);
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
    SourceError error;
    EXPECT_TRUE(parse_page_source(source, page, number, error)) << error.reason << "\n" << source;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&page);
    std::vector<uint8_t> out(bytes, bytes + sizeof page);
    out.resize(size, 0);
    return out;
}

