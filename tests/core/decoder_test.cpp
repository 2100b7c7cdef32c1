// The screen image decoder on well-formed planes and on damaged input.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/display/screen_image.h"
#include "tests/core/fixture.h"

namespace {

// The oracle: an encoder written here from the run-length format itself (a
// literal byte; FFh 00h for a literal FFh; FFh n for n repeats of the previous
// byte; the character plane, then the attribute plane). It is deliberately not
// the tools' encoder: every other test builds its backgrounds with kesta-vx's
// encoder, so the decoder is checked here against the format as written, and a
// fault that the tools' encoder and the decoder shared would still show.
std::vector<uint8_t> oracle_plane(const std::vector<uint8_t>& plane) {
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

// Both planes of 2000 cells by the oracle, padded with zero bytes to 548.
std::vector<uint8_t> oracle_screen(const std::vector<uint16_t>& cells) {
    std::vector<uint8_t> characters, attributes;
    for (uint16_t cell : cells) {
        characters.push_back(cell_character(cell));
        attributes.push_back(cell_attribute(cell));
    }
    std::vector<uint8_t> out = oracle_plane(characters);
    std::vector<uint8_t> second = oracle_plane(attributes);
    out.insert(out.end(), second.begin(), second.end());
    EXPECT_LE(out.size(), static_cast<size_t>(PackedScreenBytes)) << "test background does not fit in 548 bytes";
    out.resize(PackedScreenBytes, 0);
    return out;
}

// Decodes a 548-byte source padded from bytes; the image has guard cells
// behind its 2000 that must stay untouched.
std::vector<uint16_t> decode(std::vector<uint8_t> bytes) {
    bytes.resize(PackedScreenBytes, 0);
    std::vector<uint16_t> image(ScreenCells + 2, 0xBEEF);
    decode_screen_image(bytes.data(), image.data());
    EXPECT_EQ(image[ScreenCells], 0xBEEF);
    EXPECT_EQ(image[ScreenCells + 1], 0xBEEF);
    image.resize(ScreenCells);
    return image;
}

std::vector<uint8_t> characters(const std::vector<uint16_t>& image, size_t count) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(image[i] & 0xFF));
    return out;
}

struct PlaneCase {
    const char* name;
    std::vector<uint8_t> tokens;
    std::vector<uint8_t> expected;
};

TEST(ScreenDecoder, CharacterPlaneTokens) {
    const PlaneCase cases[] = {
        {"run repeats the previous literal", {0x41, 0x42, 0xFF, 0x04, 0x43}, {0x41, 0x42, 0x42, 0x42, 0x42, 0x42, 0x43}},
        {"literal escape makes FF the previous byte", {0xFF, 0x00, 0xFF, 0x02, 0x41}, {0xFF, 0xFF, 0xFF, 0x41}},
        {"runs of one and two", {0x41, 0xFF, 0x01, 0x42, 0xFF, 0x02, 0x43}, {0x41, 0x41, 0x42, 0x42, 0x42, 0x43}},
    };
    for (const PlaneCase& c : cases) {
        std::vector<uint16_t> image = decode(c.tokens);
        EXPECT_EQ(characters(image, c.expected.size()), c.expected) << c.name;
    }
}

TEST(ScreenDecoder, FfFfIsARunOf255) {
    std::vector<uint16_t> image = decode({0x41, 0xFF, 0xFF, 0x42});
    EXPECT_EQ(image[255] & 0xFF, 0x41);
    EXPECT_EQ(image[256] & 0xFF, 0x42);
}

TEST(ScreenDecoder, BlankScreenInAttributeSevenFromThirtyFourBytes) {
    std::vector<uint8_t> bytes = {0x20};
    for (int i = 0; i < 7; ++i) bytes.insert(bytes.end(), {0xFF, 0xFF});
    bytes.insert(bytes.end(), {0xFF, 0xD6, 0x07});
    for (int i = 0; i < 7; ++i) bytes.insert(bytes.end(), {0xFF, 0xFF});
    bytes.insert(bytes.end(), {0xFF, 0xD6});
    ASSERT_EQ(bytes.size(), 34u);
    bytes.resize(PackedScreenBytes, 0x99);  // whatever follows is ignored
    std::vector<uint16_t> image = decode(bytes);
    for (uint16_t cell : image) ASSERT_EQ(cell, 0x0720);
}

TEST(ScreenDecoder, LeadingAttributeRunRepeatsTheLastCharacter) {
    std::vector<uint16_t> cells(ScreenCells, 0x0720);
    cells[ScreenCells - 1] = 0x0743;
    std::vector<uint8_t> plane(ScreenCells, 0x20);
    plane.back() = 0x43;
    std::vector<uint8_t> bytes = oracle_plane(plane);
    bytes.insert(bytes.end(), {0xFF, 0x02, 0x1E});
    std::vector<uint16_t> image = decode(bytes);
    EXPECT_EQ(image[0] >> 8, 0x43);
    EXPECT_EQ(image[1] >> 8, 0x43);
    EXPECT_EQ(image[2] >> 8, 0x1E);
}

TEST(ScreenDecoder, CanonicalEncodingRoundTrips) {
    EXPECT_EQ(oracle_plane(std::vector<uint8_t>(300, 0x20)), (std::vector<uint8_t>{0x20, 0xFF, 0xFF, 0xFF, 0x2C}));
    EXPECT_EQ(oracle_plane({0xFF, 0xFF}), (std::vector<uint8_t>{0xFF, 0x00, 0xFF, 0x00}));
    std::vector<uint16_t> background = sample_background();
    EXPECT_EQ(decode(oracle_screen(background)), background);
    // The file kesta-vx writes for it, as every other test uses, decodes the same.
    EXPECT_EQ(decode(screen_file(background)), background);
}

TEST(ScreenDecoder, RunPastThePlaneEndIsCutAndTheNextPlaneFollows) {
    // 1 + 8 * 255 character bytes: the last run overshoots cell 2000.
    std::vector<uint8_t> bytes = {0x41};
    for (int i = 0; i < 8; ++i) bytes.insert(bytes.end(), {0xFF, 0xFF});
    bytes.insert(bytes.end(), {0x1E, 0xFF, 0xFF});
    std::vector<uint16_t> image = decode(bytes);
    // Every character is "A"; the attribute plane begins with the 1E after the cut run.
    EXPECT_EQ(image[1999] & 0xFF, 0x41);
    EXPECT_EQ(image[0], 0x1E41);
    EXPECT_EQ(image[255], 0x1E41);
    EXPECT_EQ(image[256], 0x0041);
}

TEST(ScreenDecoder, StopsAtTheLastSourceByte) {
    // 547 literals and an escape as the 548th byte: a decoder that read on
    // would take the byte behind the source as a run count.
    std::vector<uint8_t> buffer(PackedScreenBytes + 1, 0x41);
    buffer[PackedScreenBytes - 1] = 0xFF;
    buffer[PackedScreenBytes] = 0x05;
    std::vector<uint16_t> image(ScreenCells);
    decode_screen_image(buffer.data(), image.data());
    EXPECT_EQ(image[546], 0x0041);
    EXPECT_EQ(image[547], 0x0000);
    EXPECT_EQ(image[551], 0x0000);
}

TEST(ScreenDecoder, LeadingRunRepeatsZero) {
    std::vector<uint16_t> image = decode({0xFF, 0x03, 0x41});
    EXPECT_EQ(characters(image, 4), (std::vector<uint8_t>{0, 0, 0, 0x41}));
}

TEST(ScreenDecoder, DamagedSourcesStayInBoundsAndDecodeTheSameTwice) {
    std::mt19937 random(2026);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes(PackedScreenBytes);
        // Many escapes, so that runs and plane ends are hit often.
        for (uint8_t& b : bytes) b = random() % 3 == 0 ? 0xFF : static_cast<uint8_t>(random());
        std::vector<uint16_t> first = decode(bytes);
        ASSERT_EQ(decode(bytes), first) << "round " << round;
    }
}

}  // namespace
