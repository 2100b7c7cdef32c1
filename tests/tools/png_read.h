// Reading a PNG back in a test: the pictures kesta-vx export writes, decoded
// to their pixels, so that tests compare what a picture shows, not its bytes
// (which another zlib or libgd may pack differently).
#ifndef KESTA_TESTS_PNG_READ_H
#define KESTA_TESTS_PNG_READ_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The four bytes at at, most significant first.
uint32_t big_endian(const std::string& s, size_t at);

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

// Decodes a PNG of the kinds the renderer writes: a palette of 1 to 8 bits a
// pixel, or RGB/RGBA of 8 bits a sample, not interlaced. On failure why says why.
bool decode_png(const std::string& png, Picture& picture, std::string& why);

#endif
