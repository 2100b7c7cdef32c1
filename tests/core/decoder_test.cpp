// The screen image decoder on well-formed planes and on damaged input.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/screen_image.h"
#include "tests/core/fixture.h"

namespace {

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
    std::vector<uint8_t> bytes = encode_plane(plane);
    bytes.insert(bytes.end(), {0xFF, 0x02, 0x1E});
    std::vector<uint16_t> image = decode(bytes);
    EXPECT_EQ(image[0] >> 8, 0x43);
    EXPECT_EQ(image[1] >> 8, 0x43);
    EXPECT_EQ(image[2] >> 8, 0x1E);
}

TEST(ScreenDecoder, CanonicalEncodingRoundTrips) {
    EXPECT_EQ(encode_plane(std::vector<uint8_t>(300, 0x20)), (std::vector<uint8_t>{0x20, 0xFF, 0xFF, 0xFF, 0x2C}));
    EXPECT_EQ(encode_plane({0xFF, 0xFF}), (std::vector<uint8_t>{0xFF, 0x00, 0xFF, 0x00}));
    std::vector<uint16_t> background = sample_background();
    EXPECT_EQ(decode(encode_screen(background)), background);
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
