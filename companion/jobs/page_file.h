// Reading the page file that the editor changes, and writing it back safely.
#ifndef KESTA_COMPANION_JOBS_PAGE_FILE_H
#define KESTA_COMPANION_JOBS_PAGE_FILE_H

#include <stdint.h>

#include "core/pages/menu_table.h"

// Entries 1..17 of a page, as the page file holds them.
struct EditedPage {
    MenuEntry Entries[PageEntries];
};
static_assert(sizeof(EditedPage) == PageFileBytes, "a page is 1530 bytes");

// What a page file held when it was read: whether there was one, how many of
// its first 1530 bytes there were, and those bytes (zero beyond Length). A save
// compares the file with this to see whether someone else saved it since.
struct PageOnDisk {
    bool Present;
    uint16_t Length;
    EditedPage Bytes;
};

enum PageLoad : uint8_t { PageLoaded, PageAbsent, PageShort, PageFailed };

// Error codes of the companion beyond DOS's own.
enum : int16_t {
    DiskFull = -1,     // a write took fewer bytes than it was given (a full disk, a size limit)
    NotAFile = -2,     // a device stands where a file was expected
    PageChanged = -3,  // the page file no longer holds what the editor read
};

// Reads the first 1530 bytes of page file `page` (1..999) in the current
// directory into *seen. PageAbsent: no file (all zero); PageShort: fewer
// bytes; PageFailed: *error holds why. Only those bytes are read, whatever the
// file's size, and a device is refused.
PageLoad load_page_file(int16_t page, PageOnDisk* seen, int16_t* error);

// Writes contents as page file `page`, never leaving half a page and never
// writing through a name someone else planted: the bytes go to a new file of
// a fresh name ("TALVxxxx.$$$") in the same directory, created only where no
// file or link has that name, which is closed and renamed over the page. While
// it saves it holds a lock on the page's 1530 bytes, where the system has
// locks, so that two editors do not save the same page at once; one that finds
// the lock taken waits about two seconds, then gives up with code 33.
// Under the lock the page is read again: when it no longer holds `expected`
// (someone saved it since), nothing is written, *now receives what it holds
// and the result is PageChanged. A page with the read-only attribute is
// refused with code 5. Returns 0, or the error of the step that failed, with
// the old page as it was and the temporary file gone; see save_page_file in
// page_file.cpp for the one window DOS leaves.
int16_t save_page_file(int16_t page, const EditedPage& contents, const PageOnDisk& expected, PageOnDisk* now);

// The reason text of an error from these two (a DOS code, DiskFull, NotAFile,
// PageChanged); out needs ReasonTextBytes. Returns the length.
enum : int16_t { ReasonTextBytes = 32 };
int16_t page_error_reason(int16_t error, uint8_t* out);

// The page's file name: its number in decimal. Returns the length.
int16_t page_file_name(int16_t page, uint8_t* out);

#endif
