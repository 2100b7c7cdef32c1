// Reading a PNG back: the chunks, then the inflated rows through the palette.
#include "png_read.h"

#include <stdlib.h>
#include <zlib.h>

#include <algorithm>

uint32_t big_endian(const std::string& s, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8) | static_cast<uint8_t>(s[at + 3]);
}

namespace {

int paeth(int a, int b, int c) {
    int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

bool decode_png(const std::string& png, Picture& picture, std::string& why) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return why = "no PNG signature", false;
    std::string data, palette;
    int depth = 0, type = 0;
    for (size_t at = 8; at + 8 <= png.size();) {
        uint32_t length = big_endian(png, at);
        std::string kind = png.substr(at + 4, 4), body = png.substr(at + 8, length);
        if (kind == "IHDR") {
            picture.width = big_endian(body, 0), picture.height = big_endian(body, 4);
            depth = static_cast<uint8_t>(body[8]), type = static_cast<uint8_t>(body[9]);
            if (body[12] != 0) return why = "interlaced", false;
        } else if (kind == "PLTE") {
            palette = body;
        } else if (kind == "IDAT") {
            data += body;
        }
        at += 12 + length;
    }
    int channels = type == 3 ? 1 : type == 2 ? 3 : type == 6 ? 4 : 0;
    if (channels == 0 || (type != 3 && depth != 8)) return why = "a kind of PNG this test does not read", false;
    size_t stride = (static_cast<size_t>(picture.width) * channels * depth + 7) / 8;
    size_t step = std::max<size_t>(1, channels * depth / 8);
    std::vector<uint8_t> raw((stride + 1) * picture.height);
    uLongf raw_size = raw.size();
    if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK ||
        raw_size != raw.size())
        return why = "the image data does not inflate to its rows", false;
    std::vector<uint8_t> previous(stride, 0), row(stride);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= step ? row[i - step] : 0, b = previous[i], c = i >= step ? previous[i - step] : 0;
            int predicted = line[0] == 0 ? 0 : line[0] == 1 ? a : line[0] == 2 ? b
                          : line[0] == 3 ? (a + b) / 2 : paeth(a, b, c);
            row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
        }
        for (uint32_t x = 0; x < picture.width; ++x) {
            uint32_t rgb;
            if (type == 3) {
                size_t bit = static_cast<size_t>(x) * depth;
                int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
                if (static_cast<size_t>(index) * 3 + 2 >= palette.size()) return why = "index past the palette", false;
                rgb = big_endian("\0" + palette.substr(index * 3, 3), 0);
            } else {
                const uint8_t* p = &row[x * channels];
                rgb = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
            }
            picture.pixels.push_back(rgb);
        }
        previous = row;
    }
    return true;
}
