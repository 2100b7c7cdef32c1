// Fuzzes kesta-vx's readers: any text as a screen source, and any bytes as a
// "Screen.VX" to decode into a source. What parses formats back to itself,
// packs and unpacks to the same screen, and previews without a stray control.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/terminal_text.h"
#include "tools/vx/screen_source.h"

namespace {

bool same_screen(const DesignedScreen& a, const DesignedScreen& b) {
    return memcmp(a.characters, b.characters, ScreenCells) == 0 && memcmp(a.attributes, b.attributes, ScreenCells) == 0;
}

// A screen's source parses back to the screen, and the packed form, when it
// fits, decodes back to it with the menu's decoder.
void check_screen(const DesignedScreen& screen) {
    std::string source = format_screen_source(screen);
    DesignedScreen again;
    SourceError error;
    FUZZ_CHECK(parse_screen_source(source, again, error), "a formatted source parses");
    FUZZ_CHECK(same_screen(screen, again), "format and parse give the screen back");
    FUZZ_CHECK(format_screen_source(again) == source, "formatting is stable");

    std::vector<uint8_t> packed = encode_screen(screen);
    if (packed.size() <= static_cast<size_t>(PackedScreenBytes)) {
        packed.resize(PackedScreenBytes, 0);
        DesignedScreen unpacked;
        unpack_screen(packed.data(), unpacked);
        FUZZ_CHECK(same_screen(screen, unpacked), "packing and unpacking give the screen back");
    }
    for (bool mono : {false, true})
        FUZZ_CHECK(only_glyphs_and_colours(render_screen(screen, mono)), "the preview sends no control");
}

}  // namespace

// Input: one byte choosing the reader, then a source text or a file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    DesignedScreen screen;
    if (data[0] & 1) {
        std::vector<uint8_t> file(PackedScreenBytes, 0);
        memcpy(file.data(), rest, length < file.size() ? length : file.size());
        unpack_screen(file.data(), screen);
        check_screen(screen);
        return 0;
    }
    SourceError error;
    if (!parse_screen_source(std::string(reinterpret_cast<const char*>(rest), length), screen, error)) {
        FUZZ_CHECK(error.line >= 1, "a refusal names its line");
        FUZZ_CHECK(only_glyphs(error.reason), "a refusal sends no byte of the source as a control");
        return 0;
    }
    check_screen(screen);
    return 0;
}
