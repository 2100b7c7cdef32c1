// Fuzzes the "Screen.VX" decoder with any 548 bytes: reads stay inside the source,
// writes inside the 2000 cells, and the image is the one the token rules give.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/display/screen_image.h"
#include "fuzz/fuzz_check.h"

namespace {

enum : int { Guard = 64, EscapeByte = 0xFF };

// The token rules written out plainly, one plane after the other. Each store is
// counted, so a cell that one plane reaches twice shows here. Cells a damaged
// source never reaches stay 0, as the decoder documents. Returns the number of
// source bytes the two planes took (PackedScreenBytes when it ran out).
int reference_decode(const uint8_t* source, ScreenCell* image) {
    uint8_t writes[2][ScreenCells] = {};
    for (int cell = 0; cell < ScreenCells; ++cell) image[cell] = 0;
    int position = 0;
    uint8_t previous = 0;
    for (int plane = 0; plane < 2; ++plane) {
        int cell = 0;
        while (cell < ScreenCells) {
            if (position >= PackedScreenBytes) return PackedScreenBytes;
            uint8_t byte = source[position++];
            uint8_t value = byte;  // a literal: one byte, and the new previous byte
            int count = 1;
            if (byte == EscapeByte) {
                if (position >= PackedScreenBytes) return PackedScreenBytes;
                uint8_t n = source[position++];
                if (n != 0) {  // a run repeats the previous byte and keeps it
                    value = previous;
                    count = n;
                }
            }
            previous = value;
            for (int i = 0; i < count && cell < ScreenCells; ++i, ++cell) {
                FUZZ_CHECK(++writes[plane][cell] == 1, "reference stores a cell once per plane");
                image[cell] = plane == 0 ? make_cell(value, 0) : make_cell(cell_character(image[cell]), value);
            }
        }
    }
    return position;
}

// Decodes source into the middle of a guarded block whose every cell starts as
// fill; the guards must come back untouched.
void guarded_decode(const uint8_t* source, ScreenCell fill, ScreenCell* out) {
    ScreenCell* block = static_cast<ScreenCell*>(malloc(sizeof(ScreenCell) * (ScreenCells + 2 * Guard)));
    for (int i = 0; i < ScreenCells + 2 * Guard; ++i) block[i] = fill;
    decode_screen_image(source, block + Guard);
    for (int i = 0; i < Guard; ++i) {
        FUZZ_CHECK(block[i] == fill, "nothing written before cell 1");
        FUZZ_CHECK(block[Guard + ScreenCells + i] == fill, "nothing written after cell 2000");
    }
    memcpy(out, block + Guard, sizeof(ScreenCell) * ScreenCells);
    free(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The source lives in a heap block of exactly 548 bytes, so that reading one
    // byte past it (or before it) is an AddressSanitizer report. Short inputs
    // are padded with zero bytes, as the rest of a short design would be.
    uint8_t* source = static_cast<uint8_t*>(malloc(PackedScreenBytes));
    memset(source, 0, PackedScreenBytes);
    memcpy(source, data, size < PackedScreenBytes ? size : PackedScreenBytes);

    static ScreenCell expected[ScreenCells], first[ScreenCells], second[ScreenCells];
    int used = reference_decode(source, expected);
    guarded_decode(source, 0xA5C3, first);
    FUZZ_CHECK(memcmp(first, expected, sizeof first) == 0, "image follows the token rules");

    // No state between calls, and every cell written: a second decode into cells
    // that start out differently gives the same image.
    guarded_decode(source, 0x5A3C, second);
    FUZZ_CHECK(memcmp(first, second, sizeof first) == 0, "same source, same image");

    // Bytes after the last token of the attribute plane are never looked at.
    if (used < PackedScreenBytes) {
        for (int i = used; i < PackedScreenBytes; ++i) source[i] = static_cast<uint8_t>(~source[i]);
        guarded_decode(source, 0, second);
        FUZZ_CHECK(memcmp(first, second, sizeof first) == 0, "bytes after the planes are ignored");
    }
    free(source);
    return 0;
}
