// Test inputs for the DOS tests, made by the build's own authoring tools.
#include "tests/dos/test_inputs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "codepage/cp437_text.h"
#include "tests/common/temp_folder.h"
#include "tests/dos/dosbox_machine.h"

// Test inputs are made as users make them, by the authoring tools of the same
// build: kesta-vx and kesta-page run on a readable source, where every byte is
// written as its glyph (byte 0 as U+2400).
std::string source_text(const std::string& bytes) {
    return cp437_text_to_utf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), NulGlyph::Marked);
}

// Runs "TOOL COMMAND SOURCE -o FILE" on source in a folder of its own that goes
// with it; FILE's bytes.
std::vector<uint8_t> run_tool(const char* tool, const char* command, const std::string& source) {
    TempFolder folder("dos-source");
    std::filesystem::path source_path = folder.at("source"), output = folder.at("output"),
                          errors = folder.at("errors");
    std::ofstream(source_path, std::ios::binary) << source;
    std::string line = "'" + (dosbox::build_folder() / "tools" / tool).string() + "' " + command + " '" +
                       source_path.string() + "' -o '" + output.string() + "' 2> '" + errors.string() + "'";
    if (std::system(line.c_str()) != 0) {
        std::ifstream said(errors);
        throw std::runtime_error(std::string(tool) + " failed: " +
                                 std::string(std::istreambuf_iterator<char>(said), {}));
    }
    std::ifstream in(output, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// "Screen.VX" of 2000 cells (character low, attribute high), from kesta-vx.
std::vector<uint8_t> screen_file(const std::vector<uint16_t>& cells) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string layers[3] = {"characters\n", "foreground\n", "background\n"};
    for (int row = 0; row < 25; ++row) {
        std::string text, foreground, background;
        for (int column = 0; column < 80; ++column) {
            uint16_t cell = cells.at(static_cast<size_t>(row * 80 + column));
            text.push_back(static_cast<char>(cell & 0xFF));
            foreground.push_back(Hex[(cell >> 8) & 0x0F]);
            background.push_back(Hex[cell >> 12]);
        }
        layers[0] += "|" + source_text(text) + "|\n";
        layers[1] += "|" + foreground + "|\n";
        layers[2] += "|" + background + "|\n";
    }
    return run_tool("kesta-vx", "encode", layers[0] + layers[1] + layers[2]);
}

// A page file from kesta-page: the entries given as [a], [b], ..., the rest of
// the 1530 bytes zero. With size the file is cut or zero-filled to it.
std::vector<uint8_t> page_file(const std::vector<Entry>& entries, size_t size) {
    std::string source;
    char letter = 'a';
    for (const Entry& e : entries) {
        source += std::string("[") + letter++ + "]\n";
        source += "title = " + source_text(e.Title) + "\n";
        source += "directory = " + source_text(e.Directory) + "\n";
        source += "command = " + source_text(e.Command) + "\n";
    }
    std::vector<uint8_t> out = run_tool("kesta-page", "write", source);
    out.resize(size, 0);
    return out;
}

