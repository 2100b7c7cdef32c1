// A menu page: its readable source and the 1530 bytes of its page file.
#ifndef KESTA_TOOLS_PAGE_SOURCE_H
#define KESTA_TOOLS_PAGE_SOURCE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "core/pages/menu_table.h"
#include "tools/common/source_lines.h"

// The 17 entries of a page file, entry a at 0.
struct PageContents {
    MenuEntry Entries[PageEntries];
};
static_assert(sizeof(PageContents) == PageFileBytes, "a page file holds 17 entries");

// Parses a page source. Entries that the source does not list are all zero
// bytes, fields that it lists are padded with blanks. page_number is the
// number of its "page =" line, or 0 when it has none. On failure returns false
// and error says why, at which line and, where it is known, which column.
// directory_lines, when given, gets the line of each entry's directory (17
// of them, entry a first; 0 for an entry the source leaves out), so that a
// warning about a directory can name its line.
bool parse_page_source(const std::string& text, PageContents& page, int& page_number,
                       SourceError& error, int* directory_lines = nullptr);

// The source of page; its "page =" line is left out when page_number is 0.
// Parsing the result gives the same bytes back.
std::string format_page_source(const PageContents& page, int page_number);

// One page of a home source: its number, its entries, the line of its "page ="
// and those of its entries' directories (0 for an entry it leaves out).
struct HomePage {
    int number = 0;
    PageContents contents;
    int line = 0;
    int directory_lines[PageEntries] = {};
};

// Parses a home source: pages, each opened by a "page = N" line and written
// as a page source; before the first only blank lines and comments. Pages
// come in the order of the text, each number once. On failure returns false
// and error says why and where, its line counted in the whole text.
bool parse_home_source(const std::string& text, std::vector<HomePage>& pages, SourceError& error);

// The home source of pages, in their order, with comments (one line each,
// without "#") after its heading. Parsing the result gives the same pages.
std::string format_home_source(const std::vector<HomePage>& pages,
                               const std::vector<std::string>& comments);

// The page number a file name stands for: "1" to "999" as the menu writes them
// (no leading zero, no extension); 0 for any other name.
int page_number_of_name(const std::string& name);

// The text of a field as the screen shows it, trailing blanks left off.
std::string field_as_shown(const uint8_t* field);

// True when every byte of the entry is zero, as in a page the source leaves out.
bool entry_is_empty(const MenuEntry& entry);

#endif
