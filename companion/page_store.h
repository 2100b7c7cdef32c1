// Reading and safely rewriting the page file that the companion edits.
#ifndef KESTA_COMPANION_PAGE_STORE_H
#define KESTA_COMPANION_PAGE_STORE_H

#include <string>

#include "tools/page/page_source.h"

// The file name of a page, as the menu forms it: "1" to "999". Empty for a
// number outside that range, so that no other name can come from it.
std::string page_file_name(int page);

enum class PageLoad { Loaded, Absent, Short, Failed };

// Reads page file `page` in folder. Absent gives an empty page (all zero);
// Short gives the bytes that were there, zero after them; Failed sets error.
PageLoad load_page_file(const std::string& folder, int page, PageContents& contents,
                        std::string& error);

// Writes contents whole as page file `page` in folder: to a temporary file,
// then renamed over the old one, so the menu never reads half a page. Refuses
// a page number outside 1..999 without touching any file.
bool save_page_file(const std::string& folder, int page, const PageContents& contents,
                    std::string& error);

// The edits the companion offers; letters 0..16 stand for "a".."q".
void swap_entries(PageContents& contents, int first, int second);
void clear_entry(PageContents& contents, int entry);

#endif
