// Reading the page file that the editor changes, and writing it back safely.
#ifndef KESTA_COMPANION_JOBS_PAGE_FILE_H
#define KESTA_COMPANION_JOBS_PAGE_FILE_H

#include <stdint.h>

#include "pages/menu_table.h"

// Entries 1..17 of a page, as the page file holds them.
struct EditedPage {
    MenuEntry Entries[PageEntries];
};
static_assert(sizeof(EditedPage) == PageFileBytes, "a page is 1530 bytes");

enum PageLoad : uint8_t { PageLoaded, PageAbsent, PageShort, PageFailed };

// Error codes of the companion beyond DOS's own.
enum : int16_t {
    DiskFull = -1,     // a write took fewer bytes than it was given
    NotAFile = -2,     // a device stands where a file was expected
};

// Reads the first 1530 bytes of page file `page` (1..999) in the current
// directory into contents, zero where the file has none. PageAbsent: no file
// (all zero); PageShort: fewer bytes; PageFailed: *error holds why. Only those
// bytes are read, whatever the file's size, and a device is refused.
PageLoad load_page_file(int16_t page, EditedPage* contents, int16_t* error);

// Writes contents as page file `page`, never leaving half a page: the bytes go
// to "TALVERN.$$$" in the same directory, which is closed and then renamed to
// the page's name. Where the rename does not replace (DOS), the old page is
// deleted first; see save_page_file in page_file.cpp for the window that
// leaves. Returns 0, or the error of the step that failed, with the old page
// as it was (and the temporary file gone).
int16_t save_page_file(int16_t page, const EditedPage& contents);

// The reason text of an error from these two (a DOS code, DiskFull, NotAFile);
// out needs ReasonTextBytes. Returns the length.
enum : int16_t { ReasonTextBytes = 32 };
int16_t page_error_reason(int16_t error, uint8_t* out);

// The page's file name: its number in decimal. Returns the length.
int16_t page_file_name(int16_t page, uint8_t* out);

#endif
