// Fuzzes kesta-page's readers: any text as a page source or a home source, any
// 1530 bytes as a page file to turn into a source, any file name as a page
// number. What parses formats back to the same bytes; nothing shown carries a
// control.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/terminal_text.h"
#include "tools/page/page_source.h"

namespace {

// Takes a page and its number through format, parse and format again. The memcmp spans the whole
// struct, so the parser has to set every byte of the result, blank entries and padding included.
// The number starts at -1, a value no page has, so a parser that leaves it unset fails the
// comparison.
void check_page(const PageContents& page, int page_number) {
    std::string source = format_page_source(page, page_number);
    PageContents again;
    int number_again = -1;
    SourceError error;
    FUZZ_CHECK(parse_page_source(source, again, number_again, error), "a formatted page parses");
    FUZZ_CHECK(memcmp(&page, &again, sizeof page) == 0, "format and parse give the same bytes");
    FUZZ_CHECK(number_again == page_number, "format and parse give the same page number");
    FUZZ_CHECK(format_page_source(again, number_again) == source, "formatting is stable");
    // The fields can hold any byte here, since one caller copies them raw from the input.
    for (const MenuEntry& entry : page.Entries)
        for (const uint8_t* field : {entry.title, entry.directory, entry.command})
            FUZZ_CHECK(only_glyphs(field_as_shown(field)), "a field is shown as glyphs");
}

// Expects pages with distinct numbers, which both callers ensure; the list may be empty. The
// parser hands back no comments, so the same comment list is passed to both format calls to make
// the texts comparable.
void check_home(const std::vector<HomePage>& pages) {
    std::string source = format_home_source(pages, {"a comment"});
    std::vector<HomePage> again;
    SourceError error;
    FUZZ_CHECK(parse_home_source(source, again, error), "a formatted home parses");
    FUZZ_CHECK(again.size() == pages.size(), "format and parse give the same pages");
    for (size_t i = 0; i < pages.size() && i < again.size(); ++i) {
        FUZZ_CHECK(again[i].number == pages[i].number, "in the same order");
        FUZZ_CHECK(memcmp(&again[i].contents, &pages[i].contents, sizeof(PageContents)) == 0,
                   "with the same bytes");
    }
    FUZZ_CHECK(format_home_source(again, {"a comment"}) == source, "formatting is stable");
}

}  // namespace

// Input: one byte choosing the reader, then a source, a page file or a name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Built with an explicit length, so zero bytes in the input stay part of the text.
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    PageContents page;
    // Remainder 2 has no case of its own and goes to the default, the name reader.
    switch (data[0] % 5) {
    case 0: {
        int number = -1;
        SourceError error;
        // A refused source is a valid outcome; only the error report is checked then.
        if (!parse_page_source(rest, page, number, error)) {
            FUZZ_CHECK(error.line >= 1, "a refusal names its line");
            FUZZ_CHECK(only_glyphs(error.reason), "a refusal sends no byte of the source as a control");
            return 0;
        }
        FUZZ_CHECK(number >= 0 && number <= LastPage, "a page number is 1..999 or none");
        check_page(page, number);
        return 0;
    }
    case 1:
        // Zeroed first, so an input shorter than a page leaves the rest of it zero; a longer one
        // is cut.
        memset(&page, 0, sizeof page);
        memcpy(&page, rest.data(), rest.size() < sizeof page ? rest.size() : sizeof page);
        // An odd selector gives 0, a page without a number; an even one gives a real number: 11
        // gives 0, 6 gives 7.
        check_page(page, data[0] % 2 ? 0 : 1 + data[0] % LastPage);
        return 0;
    case 3: {
        std::vector<HomePage> pages;
        SourceError error;
        if (!parse_home_source(rest, pages, error)) {
            FUZZ_CHECK(error.line >= 1, "a refusal names its line");
            FUZZ_CHECK(only_glyphs(error.reason), "a refusal sends no byte of the source as a control");
            return 0;
        }
        for (size_t i = 0; i < pages.size(); ++i) {
            FUZZ_CHECK(pages[i].number >= FirstPage && pages[i].number <= LastPage, "every page is numbered");
            for (size_t j = 0; j < i; ++j) FUZZ_CHECK(pages[j].number != pages[i].number, "each number once");
        }
        check_home(pages);
        return 0;
    }
    case 4: {
        // Pages made of the input's bytes, numbered from its first bytes.
        std::vector<HomePage> pages;
        // Each round uses at least the two number bytes, so the loop ends. Duplicates don't count
        // towards the eight.
        for (size_t at = 0; at + 2 <= rest.size() && pages.size() < 8;) {
            HomePage page;
            // High byte first: 0x01 0x02 is 258, giving FirstPage + 258. The casts keep bytes from
            // 0x80 up from turning negative where char is signed.
            page.number = FirstPage + (static_cast<uint8_t>(rest[at]) * 256 + static_cast<uint8_t>(rest[at + 1])) % LastPage;
            at += 2;
            memset(&page.contents, 0, sizeof page.contents);
            size_t take = rest.size() - at < sizeof page.contents ? rest.size() - at : sizeof page.contents;
            memcpy(&page.contents, rest.data() + at, take);
            at += take;
            // The first page with a number wins; a later duplicate is dropped, though its bytes
            // are already consumed.
            bool seen = false;
            for (const HomePage& p : pages) seen = seen || p.number == page.number;
            if (!seen) pages.push_back(page);
        }
        check_home(pages);
        return 0;
    }
    default: {
        int number = page_number_of_name(rest);
        FUZZ_CHECK(number >= 0 && number <= LastPage, "a name stands for 1..999 or nothing");
        // Comparing the text rules out other spellings: "007" must give 0, because 7 is written
        // "7".
        FUZZ_CHECK(number == 0 || std::to_string(number) == rest, "the name is the number as the menu writes it");
        return 0;
    }
    }
}
