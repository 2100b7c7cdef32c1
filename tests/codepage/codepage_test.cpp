// Code page 437: the glyph table, texts and names between its bytes and UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "codepage/cp437.h"
#include "codepage/cp437_text.h"

namespace {

const uint8_t* bytes_of(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

std::string all_bytes() {
    std::string out;
    for (int b = 0; b < 256; ++b) out += static_cast<char>(b);
    return out;
}

TEST(Glyphs, NoByteIsEverAControlCode) {
    for (int b = 0; b < 256; ++b) {
        uint32_t glyph = Cp437Glyphs[b];
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << b;
    }
}

TEST(Glyphs, UnicodeFormsOfTheControlBytesAndLines) {
    struct { uint8_t Byte; uint32_t Glyph; } cases[] = {
        {0x00, 0x0020}, {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x0D, 0x266A},
        {0x1B, 0x2190}, {0x7F, 0x2302}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554},
        {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
    };
    for (auto c : cases) EXPECT_EQ(Cp437Glyphs[c.Byte], c.Glyph) << "byte " << int(c.Byte);
    // Every glyph but the blank of byte 0 leads back to its own byte.
    for (int b = 1; b < 256; ++b) EXPECT_EQ(unicode_to_cp437(Cp437Glyphs[b]), b);
}

TEST(Utf8, DecodingRefusesWhatIsNotUtf8) {
    struct { const char* Text; int Taken; uint32_t CodePoint; } cases[] = {
        {"A", 1, 'A'}, {"\xC3\xA9", 2, 0xE9}, {"\xE2\x82\xAC", 3, 0x20AC}, {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xC0\x80", 0, 0},          // overlong NUL
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xE2\x82", 0, 0},          // cut short
        {"\x80", 0, 0},              // a continuation byte alone
    };
    for (auto c : cases) {
        uint32_t code_point = 0;
        int taken = utf8_decode(c.Text, static_cast<int>(std::string(c.Text).size()), &code_point);
        EXPECT_EQ(taken, c.Taken) << c.Text;
        if (taken > 0) {
            EXPECT_EQ(code_point, c.CodePoint) << c.Text;
            char again[4];
            EXPECT_EQ(std::string(again, static_cast<size_t>(utf8_encode(code_point, again))), c.Text);
        }
    }
}

TEST(Cp437Text, ControlBytesBecomeTheirGlyphs) {
    const std::string name = "a\x1B[2J\x07";
    std::string text = cp437_text_to_utf8(bytes_of(name), name.size(), NulGlyph::Blank);
    for (char c : text) EXPECT_FALSE(static_cast<uint8_t>(c) < 0x20) << text;
    EXPECT_EQ(text, "a\xe2\x86\x90[2J\xe2\x80\xa2");
}

TEST(Cp437Text, EveryByteComesBackWhenByteZeroIsMarked) {
    const std::string bytes = all_bytes();
    std::string marked = cp437_text_to_utf8(bytes_of(bytes), bytes.size(), NulGlyph::Marked);
    std::string back, error;
    ASSERT_TRUE(utf8_to_cp437_text(marked, back, error)) << error;
    EXPECT_EQ(back, bytes);
    // Left blank, byte 0 reads back as the space it looks like.
    std::string blank = cp437_text_to_utf8(bytes_of(bytes), 2, NulGlyph::Blank);
    ASSERT_TRUE(utf8_to_cp437_text(blank, back, error)) << error;
    EXPECT_EQ(back, " \x01");
}

TEST(Cp437Text, RefusalsNameTheCharacterAndItsPlace) {
    struct { const char* Text; const char* Error; size_t FailedAt; } cases[] = {
        {"ab\xE2\x82\xAC", "U+20AC has no code page 437 glyph", 2},
        {"\xC3\xA9\xE2\x82\xAC", "U+20AC has no code page 437 glyph", 1},  // counted in characters
        {"a\tb", "U+0009 has no code page 437 glyph", 1},
        {"abc\xC3", "not valid UTF-8", 3},
        {"\xC0\x80", "not valid UTF-8", 0},
    };
    for (auto c : cases) {
        std::string bytes, error;
        size_t failed_at = 99;
        EXPECT_FALSE(utf8_to_cp437_text(c.Text, bytes, error, &failed_at)) << c.Text;
        EXPECT_EQ(error, c.Error) << c.Text;
        EXPECT_EQ(failed_at, c.FailedAt) << c.Text;
    }
}

TEST(Cp437Names, AsciiIsKeptAndTheUpperHalfGoesByGlyph) {
    const std::string dos = "a\x1B\x01 \x82";
    EXPECT_EQ(cp437_name_to_utf8(bytes_of(dos), static_cast<int>(dos.size())), "a\x1B\x01 \xC3\xA9");
    for (int b = 0x80; b < 0x100; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        std::string back;
        ASSERT_TRUE(utf8_name_to_cp437(cp437_name_to_utf8(&byte, 1), &back)) << "byte " << b;
        EXPECT_EQ(back, std::string(1, static_cast<char>(b)));
    }
}

TEST(Cp437Names, HostNamesWithoutADosSpellingAreRefused) {
    struct { const char* Name; bool Fits; const char* Dos; } cases[] = {
        {"caf\xC3\xA9", true, "caf\x82"},
        {"tab\there", true, "tab\there"},  // ASCII as it is, controls too
        {"\xE2\x98\xBA", false, ""},       // the glyph of byte 1: ASCII has its own spelling
        {"\xE2\x82\xAC", false, ""},       // no glyph at all
        {"bad\xC3", false, ""},
    };
    for (auto c : cases) {
        std::string dos = "left over";
        EXPECT_EQ(utf8_name_to_cp437(c.Name, &dos), c.Fits) << c.Name;
        if (c.Fits) {
            EXPECT_EQ(dos, c.Dos) << c.Name;
        }
    }
}

}  // namespace
