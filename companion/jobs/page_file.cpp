// The page file: read whole (its first 1530 bytes), written through a new
// temporary file and a rename, under a lock on the page.
#include "companion/jobs/page_file.h"

#include "core/error_reason.h"
#include "core/text.h"
#include "core/dos/dos_error_codes.h"
#include "core/dos_services.h"
#include "core/pc_console.h"

namespace {

enum : int16_t {
    TemporaryLength = 12,   // "TALVxxxx.$$$"
    NameTries = 64,         // fresh names tried before giving up
    LockTries = 100,        // looks at a taken lock, at most
    LockPatience = 200,     // hundredths of a second of waiting for a taken lock
};

// Steps between the names tried: odd, so 65536 tries would visit every name,
// and large, so that names taken in a row are left behind at once.
enum : uint16_t { NameStep = 0x9E37 };

// Deny-none opens need DOS 3; before it there are no sharing modes and no
// locks either.
bool has_sharing() { return dos_version_major() >= 3; }

void clear(PageOnDisk* seen) {
    seen->Present = false;
    seen->Length = 0;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&seen->Bytes);
    for (int16_t i = 0; i < PageFileBytes; ++i) bytes[i] = 0;
}

// The first 1530 bytes of file name into *seen; an absent file is no error
// (Present stays false).
int16_t read_page(const uint8_t* name, int16_t length, PageOnDisk* seen) {
    clear(seen);
    int16_t handle = -1;
    int16_t opened = open_for_reading(name, length, has_sharing() ? OpenReadDenyNone : OpenReadCompatibility, &handle);
    if (opened == DosFileNotFound) return 0;
    if (opened != 0) return opened;
    if (handle_is_device(handle)) {
        close_handle(handle);
        return NotAFile;
    }
    seen->Present = true;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&seen->Bytes);
    uint16_t total = 0;
    while (total < PageFileBytes) {
        uint16_t got = 0;
        int16_t failed = read_block(handle, bytes + total, static_cast<uint16_t>(PageFileBytes - total), &got);
        if (failed != 0) {
            close_handle(handle);
            clear(seen);
            return failed;
        }
        if (got == 0) break;
        total = static_cast<uint16_t>(total + got);
    }
    close_handle(handle);
    seen->Length = total;
    return 0;
}

bool same(const PageOnDisk& a, const PageOnDisk& b) {
    if (a.Present != b.Present || a.Length != b.Length) return false;
    const uint8_t* x = reinterpret_cast<const uint8_t*>(&a.Bytes);
    const uint8_t* y = reinterpret_cast<const uint8_t*>(&b.Bytes);
    for (int16_t i = 0; i < PageFileBytes; ++i) {
        if (x[i] != y[i]) return false;
    }
    return true;
}

int32_t hundredths_of_day(const DosTime& t) {
    return ((static_cast<int32_t>(t.Hour) * 60 + t.Minute) * 60 + t.Second) * 100 + t.Hundredths;
}

// Opens the page for reading and writing and locks its 1530 bytes; *handle
// receives the handle that holds the lock, or -1 when there is none to hold:
// a new page, or a system without locks (DOS before 3, or without SHARE),
// where the save goes on unguarded. A lock that another editor holds is tried
// again for about two seconds, each time on a fresh open, so that a page that
// editor replaced meanwhile is the one locked.
int16_t lock_page(const uint8_t* name, int16_t length, int16_t* handle) {
    *handle = -1;
    if (!has_sharing()) return 0;
    int32_t first = -1;
    for (int16_t tries = 1;; ++tries) {
        int16_t opened = -1;
        int16_t error = open_for_reading(name, length, OpenReadWriteDenyNone, &opened);
        if (error == DosFileNotFound) return 0;
        if (error != 0) return error;
        if (handle_is_device(opened)) {
            close_handle(opened);
            return NotAFile;
        }
        error = lock_region(opened, 0, PageFileBytes);
        if (error == 0) {
            *handle = opened;
            return 0;
        }
        close_handle(opened);
        if (error == DosInvalidFunction) return 0;
        if (error != DosLockViolation || tries >= LockTries) return error;
        end_pass();  // lets time pass between looks, as a pass's end does
        int32_t now = hundredths_of_day(time_of_day());
        if (first < 0) first = now;
        int32_t waited = now - first;
        if (waited < 0) waited += static_cast<int32_t>(8640000);  // past midnight
        if (waited >= LockPatience) return DosLockViolation;
    }
}

void release_lock(int16_t* handle) {
    if (*handle < 0) return;
    unlock_region(*handle, 0, PageFileBytes);
    close_handle(*handle);
    *handle = -1;
}

void temporary_name(uint16_t number, uint8_t* out) {
    const char hex[] = "0123456789ABCDEF";
    const char pattern[] = "TALV____.$$$";
    for (int16_t i = 0; i < TemporaryLength; ++i) out[i] = static_cast<uint8_t>(pattern[i]);
    for (int16_t i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(hex[(number >> (12 - 4 * i)) & 0xF]);
}

// Creates a new file of a fresh name (into name), writes contents and closes
// it. Names that exist (a file, a folder, a link someone planted) are passed
// over. On failure no temporary file is left.
int16_t write_temporary(int16_t page, const EditedPage& contents, uint8_t* name) {
    // Where the names start: two editors saving different bytes rarely start
    // on the same name, and one that does takes the next free one.
    uint16_t number = static_cast<uint16_t>(page * 31 + current_date().Day);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&contents);
    for (int16_t i = 0; i < PageFileBytes; ++i) number = static_cast<uint16_t>(number * 33 + bytes[i]);
    int16_t handle = -1;
    int16_t error = DosFileExists;
    for (int16_t tries = 0; tries < NameTries && error == DosFileExists; ++tries) {
        temporary_name(number, name);
        number = static_cast<uint16_t>(number + NameStep);
        error = create_new_file(name, TemporaryLength, FileAttributeNormal, &handle);
    }
    if (error != 0) return error;
    uint16_t written = 0;
    error = write_block(handle, bytes, PageFileBytes, &written);
    if (error == 0 && written != PageFileBytes) error = DiskFull;
    int16_t closed = close_file(handle);
    if (error == 0) error = closed;
    if (error != 0) delete_file(name, TemporaryLength);
    return error;
}

}  // namespace

int16_t page_file_name(int16_t page, uint8_t* out) { return format_number(page, out); }

PageLoad load_page_file(int16_t page, PageOnDisk* seen, int16_t* error) {
    uint8_t name[6];
    int16_t length = page_file_name(page, name);
    *error = read_page(name, length, seen);
    if (*error != 0) return PageFailed;
    if (!seen->Present) return PageAbsent;
    return seen->Length < PageFileBytes ? PageShort : PageLoaded;
}

// The steps, and what each failure leaves:
// 1. the read-only attribute refuses at once.
// 2. lock the page (lock_page), or go on without a lock where there is none.
// 3. read the page again, by name: a page that another editor saved since the
//    editor read it (its bytes, or its being there, differ) is not written;
//    the caller asks the user.
// 4. a new temporary file of a fresh name gets the 1530 bytes and is closed.
//    Any failure here (a full disk or a size limit shows as a short write)
//    deletes it; the old page was never touched.
// 5. rename the temporary file to the page's name. Where the platform renames
//    over an existing file (the terminal), this one step replaces the page and
//    there is no moment without a whole page.
// 6. DOS will not rename onto an existing name (code 5), so the old page is
//    deleted and the rename is repeated; the lock's handle is closed first, as
//    SHARE refuses to delete a file that is open. Between the delete and the
//    rename the page has no file of its own; the new page is whole in the
//    temporary file all along. The menu is not running then (it waits for the
//    companion), so only a crash or a power cut inside that window can show:
//    the menu then finds no page file and shows the page empty, and the new
//    page can be had back by renaming the TALVxxxx.$$$ file. A delete that
//    fails leaves the old page as it was.
// 7. unlock and close.
int16_t save_page_file(int16_t page, const EditedPage& contents, const PageOnDisk& expected, PageOnDisk* now) {
    uint8_t name[6];
    int16_t length = page_file_name(page, name);
    uint16_t attributes = 0;
    int16_t error = file_attributes(name, length, &attributes);
    if (error == 0 && (attributes & FileAttributeReadOnly) != 0) return DosAccessDenied;
    if (error != 0 && error != DosFileNotFound) return error;

    int16_t lock = -1;
    if ((error = lock_page(name, length, &lock)) != 0) return error;
    error = read_page(name, length, now);
    if (error == 0 && !same(*now, expected)) error = PageChanged;
    uint8_t temporary[TemporaryLength];
    if (error == 0) error = write_temporary(page, contents, temporary);
    if (error != 0) {
        release_lock(&lock);
        return error;
    }
    error = rename_file(temporary, TemporaryLength, name, length);
    if (error == DosAccessDenied && now->Present) {
        // DOS's rename does not replace: the old page goes first.
        release_lock(&lock);
        error = delete_file(name, length);
        // The window: from here on the temporary file is the only copy of
        // the page, and it stays whatever the rename gives.
        if (error == 0) return rename_file(temporary, TemporaryLength, name, length);
    }
    release_lock(&lock);
    if (error != 0) delete_file(temporary, TemporaryLength);
    return error;
}

int16_t page_error_reason(int16_t error, uint8_t* out) {
    TextBuilder text = {out, 0, ReasonTextBytes};
    if (error == DiskFull) {
        text_append(text, "disk full or file size limit");
    } else if (error == NotAFile) {
        text_append(text, "not a file");
    } else if (error == PageChanged) {
        text_append(text, "changed since it was read");
    } else if (error == DosNotSameDevice) {
        text_append(text, "not the same drive");
    } else if (error == DosAccessDenied) {
        text_append(text, "access denied (read-only?)");
    } else if (error == DosLockViolation) {
        text_append(text, "another editor is saving it");
    } else if (error == DosFileExists) {
        text_append(text, "no free name for the new file");
    } else {
        uint8_t reason[ErrorReasonBytes];
        text_append_bytes(text, reason, dos_error_reason(error, reason));
    }
    return text.Length;
}
