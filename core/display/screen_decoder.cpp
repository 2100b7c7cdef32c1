// The run-length decoder of the two planes (characters, then attributes) of "Screen.VX".
#include "core/display/screen_image.h"

namespace {

enum : uint8_t { EscapeByte = 0xFF };

// Where the decoder stands: input position, plane and cell, and the byte that
// runs repeat. The previous byte carries over from one plane to the next.
struct Decoder {
    const uint8_t* Source;
    int16_t Position;  // next byte of Source; decoding stops at PackedScreenBytes
    uint8_t Previous;  // 0 until the first literal, so a leading run yields zeros
};

void store(ScreenCell* image, int16_t cell, bool attribute_plane, uint8_t value) {
    if (attribute_plane) {
        image[cell] = static_cast<ScreenCell>((image[cell] & 0x00FF) | (value << 8));
    } else {
        image[cell] = static_cast<ScreenCell>((image[cell] & 0xFF00) | value);
    }
}

// Fills one plane of up to ScreenCells bytes. A run that would pass the plane's
// end is cut there; the next plane starts with the token after it. Returns false
// when the source ran out first.
bool decode_plane(Decoder& decoder, ScreenCell* image, bool attribute_plane) {
    int16_t cell = 0;
    while (cell < ScreenCells) {
        if (decoder.Position >= PackedScreenBytes) return false;
        uint8_t byte = decoder.Source[decoder.Position++];
        if (byte != EscapeByte) {
            decoder.Previous = byte;
            store(image, cell++, attribute_plane, byte);
            continue;
        }
        if (decoder.Position >= PackedScreenBytes) return false;
        uint8_t count = decoder.Source[decoder.Position++];
        if (count == 0) {
            decoder.Previous = EscapeByte;
            store(image, cell++, attribute_plane, EscapeByte);
            continue;
        }
        for (uint8_t i = 0; i < count && cell < ScreenCells; ++i) {
            store(image, cell++, attribute_plane, decoder.Previous);
        }
    }
    return true;
}

}  // namespace

void decode_screen_image(const uint8_t* source, ScreenCell* image) {
    // Cells that a damaged source cannot reach show blank, the same every time.
    for (int16_t cell = 0; cell < ScreenCells; ++cell) image[cell] = 0;
    Decoder decoder = {source, 0, 0};
    if (decode_plane(decoder, image, false)) decode_plane(decoder, image, true);
}
