// Fuzzes kesta-vx's art readers: any bytes as ANSI art, a binary screen or an
// XBin. What they read exports and reads back to the same screen, and its
// source parses back to it; fitted, it fits.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tools/vx/art.h"
#include "tools/vx/screen_source.h"

namespace {

bool same_screen(const DesignedScreen& a, const DesignedScreen& b) {
    return memcmp(a.characters, b.characters, ScreenCells) == 0 && memcmp(a.attributes, b.attributes, ScreenCells) == 0;
}

bool ansi_control(uint8_t glyph) {
    return glyph == 0 || glyph == '\t' || glyph == '\n' || glyph == '\r' || glyph == 0x1a || glyph == 0x1b;
}

}  // namespace

// Input: one byte choosing the reader (0 ANSI, 1 binary screen, 2 XBin), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const ArtFormat formats[] = {ArtFormat::Ansi, ArtFormat::Binary, ArtFormat::XBin};
    std::string art(reinterpret_cast<const char*>(data + 1), size - 1);
    DesignedScreen screen;
    std::vector<std::string> warnings, notes;
    std::string error;
    if (!import_art(art, formats[data[0] % 3], screen, warnings, notes, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal says why");
        return 0;
    }
    FUZZ_CHECK(warnings.size() <= 2, "each warning once");

    DesignedScreen parsed;
    SourceError fault;
    FUZZ_CHECK(parse_screen_source(format_screen_source(screen), parsed, fault), "the source parses");
    FUZZ_CHECK(same_screen(screen, parsed), "the source holds every cell");

    for (ArtFormat format : formats) {
        std::vector<std::string> export_warnings, again_warnings, again_notes;
        std::string file = export_art(screen, format, export_warnings);
        DesignedScreen again;
        FUZZ_CHECK(import_art(file, format, again, again_warnings, again_notes, error), "an export reads back");
        FUZZ_CHECK(again_warnings.empty(), "an export reads back without a warning");
        DesignedScreen expected = screen;
        if (format == ArtFormat::Ansi) {
            for (int c = 0; c < ScreenCells; ++c)
                if (ansi_control(expected.characters[c])) expected.characters[c] = ' ';
        }
        FUZZ_CHECK(same_screen(expected, again), "export and import give the screen back");
    }
    fit_screen(screen);
    FUZZ_CHECK(encode_screen(screen).size() <= static_cast<size_t>(PackedScreenBytes), "a fitted screen fits");
    return 0;
}
