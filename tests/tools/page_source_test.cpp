// kesta-page's source format: exact round trips and refusals that name the line.
#include <string.h>

#include <gtest/gtest.h>

#include "tools/page/page_source.h"

namespace {

std::string field_text(const uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field), EntryFieldBytes);
}

TEST(PageSource, WritesFieldsPaddedWithBlanksAndLeavesOutEmptyEntries) {
    const char source[] =
        "# demo\n"
        "page = 12\n"
        "[c]\n"
        "  title = Caf\xC3\xA9 \xE2\x95\x90\xE2\x95\x90  \n"   // é and two double lines
        "directory=D:\\SCRATCH\n"
        "command =   indented\n";
    PageContents page;
    int number = 0;
    SourceError error;
    ASSERT_TRUE(parse_page_source(source, page, number, error)) << error.reason;
    EXPECT_EQ(number, 12);
    EXPECT_EQ(field_text(page.Entries[2].title), std::string("Caf\x82 \xCD\xCD") + std::string(23, ' '));
    EXPECT_EQ(field_text(page.Entries[2].directory), "D:\\SCRATCH" + std::string(20, ' '));
    EXPECT_EQ(field_text(page.Entries[2].command), "  indented" + std::string(20, ' '));
    for (int e = 0; e < PageEntries; ++e)
        if (e != 2) {
            EXPECT_TRUE(entry_is_empty(page.Entries[e])) << e;
        }
}

TEST(PageSource, EveryByteReadsBackExactly) {
    // Zero bytes, controls, trailing and leading blanks, 0xFF: a page written by
    // any program comes back byte for byte through its source.
    PageContents page;
    auto* bytes = reinterpret_cast<uint8_t*>(&page);
    for (int i = 0; i < PageFileBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    memset(&page.Entries[4], 0, sizeof page.Entries[4]);                 // an empty entry
    memcpy(page.Entries[5].title, "  lead and trail", 16);
    memset(page.Entries[5].title + 16, ' ', 14);
    memset(page.Entries[6].command, ' ', EntryFieldBytes);               // a blank field
    memcpy(page.Entries[7].title, "zero\0padded", 11);
    memset(page.Entries[7].title + 11, 0, 19);

    std::string source = format_page_source(page, 0);
    PageContents back;
    int number = -1;
    SourceError error;
    ASSERT_TRUE(parse_page_source(source, back, number, error)) << error.reason << "\n" << source;
    EXPECT_EQ(number, 0);
    EXPECT_EQ(memcmp(&page, &back, sizeof page), 0);
    EXPECT_EQ(source.find("[e]"), std::string::npos);
    for (char c : source) EXPECT_FALSE(c == '\r' || c == '\t' || c == '\x1b');
    EXPECT_EQ(format_page_source(back, 0), source);
}

struct Refusal {
    const char* source;
    const char* message;
};

TEST(PageSource, Refusals) {
    const std::string thirty_one(31, 'x');
    std::string long_field = "[a]\ntitle = " + thirty_one + "\ndirectory = C:\\\ncommand = x\n";
    // 30 characters of two UTF-8 bytes each are 30 bytes of code page 437: they fit.
    std::string thirty_accents;
    for (int i = 0; i < 30; ++i) thirty_accents += "\xC3\xA9";
    std::string accents = "[a]\ntitle = " + thirty_accents + "\ndirectory = C:\\\ncommand = x\n";
    const Refusal cases[] = {
        // The column, where it is known, is the byte in the line, from 1.
        {long_field.c_str(), "p:2:39: title is 31 bytes; a field holds 30"},  // the 31st character
        {"\n[b]\ntitle = t\ncommand = c\n", "p:2: entry b has no directory"},
        {"page = 0\n", "p:1:8: the page number must be 1 to 999"},
        {"page = 1000\n", "p:1:8: the page number must be 1 to 999"},
        {"page = -5\n", "p:1:8: the page number must be 1 to 999"},
        {"  page = 3x\n", "p:1:10: the page number must be 1 to 999"},
        {"[a]\npage = 3\n", "p:2: \"page =\" comes once, before the entries"},
        {"[r]\n", "p:1: an entry starts with [a] to [q]"},
        {"[a]\n[a]\n", "p:2: entry a is given twice"},
        {"[a]\ntitle = 1\ntitle = 2\n", "p:3: title is given twice"},
        {"title = x\n", "p:1: title outside an entry; start one with [a] to [q]"},
        {"[a]\nname = x\n", "p:2:1: unknown name \"name\""},
        {"[a]\n\t  name = x\n", "p:2:4: unknown name \"name\""},
        // Names are quoted with their control characters spelt out, never sent.
        {"[a]\n\x1B[2J\x07\xC2\x9B\xC2\xA0 = x\n", "p:2:1: unknown name \"\\x1B[2J\\x07\\xC2\\x9B\xC2\xA0\""},
        {"[a]\ntitle = \xE2\x82\xAC\n", "p:2:9: U+20AC has no code page 437 glyph"},
        {"[a]\ntitle =  ab\xE2\x82\xAC\n", "p:2:12: U+20AC has no code page 437 glyph"},
        // After two characters of two bytes each: byte 13, the fifth character.
        {"[a]\ntitle = \xC3\xA9\xC3\xA9\xE2\x82\xAC\n", "p:2:13: U+20AC has no code page 437 glyph"},
        // A byte-order mark is no column: editors do not show it.
        {"\xEF\xBB\xBFpage = 0\n", "p:1:8: the page number must be 1 to 999"},
        {"[a]\njust words\n", "p:2: expected \"name = value\" or an entry such as [a]"},
    };
    for (const Refusal& r : cases) {
        PageContents page;
        int number = 0;
        SourceError error;
        EXPECT_FALSE(parse_page_source(r.source, page, number, error)) << r.source;
        EXPECT_EQ(source_message("p", error), r.message) << r.source;
    }
    PageContents page;
    int number = 0;
    SourceError error;
    EXPECT_TRUE(parse_page_source(accents, page, number, error)) << error.reason;
}

TEST(PageNames, OnlyTheMenusOwnNames) {
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"999", 999}, {"42", 42}, {"0", 0}, {"01", 0}, {"1000", 0},
        {"1.txt", 0}, {"", 0}, {"Screen.VX", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(page_number_of_name(c.first), c.second) << c.first;
}

}  // namespace
