// The page file: read whole (its first 1530 bytes), written through a temporary
// file and a rename.
#include "companion/jobs/page_file.h"

#include "core/error_reason.h"
#include "core/text.h"
#include "platform/common/dos_error_codes.h"
#include "platform/dos_services.h"

namespace {

const uint8_t TemporaryName[] = "TALVERN.$$$";
enum : int16_t { TemporaryLength = sizeof TemporaryName - 1 };

}  // namespace

int16_t page_file_name(int16_t page, uint8_t* out) { return format_number(page, out); }

PageLoad load_page_file(int16_t page, EditedPage* contents, int16_t* error) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(contents);
    for (int16_t i = 0; i < PageFileBytes; ++i) bytes[i] = 0;
    *error = 0;
    uint8_t name[6];
    int16_t length = page_file_name(page, name);
    int16_t handle = -1;
    int16_t opened = open_for_reading(name, length, OpenReadCompatibility, &handle);
    if (opened == DosFileNotFound) return PageAbsent;
    if (opened != 0) {
        *error = opened;
        return PageFailed;
    }
    if (handle_is_device(handle)) {
        close_handle(handle);
        *error = NotAFile;
        return PageFailed;
    }
    uint16_t total = 0;
    while (total < PageFileBytes) {
        uint16_t got = 0;
        int16_t failed = read_block(handle, bytes + total, static_cast<uint16_t>(PageFileBytes - total), &got);
        if (failed != 0) {
            close_handle(handle);
            for (int16_t i = 0; i < PageFileBytes; ++i) bytes[i] = 0;
            *error = failed;
            return PageFailed;
        }
        if (got == 0) break;
        total = static_cast<uint16_t>(total + got);
    }
    close_handle(handle);
    return total < PageFileBytes ? PageShort : PageLoaded;
}

// The steps, and what each failure leaves:
// 1. create "TALVERN.$$$", write the 1530 bytes, close it. Any failure here
//    (a full disk shows as a short write) deletes the temporary file; the old
//    page was never touched.
// 2. rename the temporary file to the page's name. Where the platform renames
//    over an existing file (the terminal), this one step replaces the page and
//    there is no moment without a whole page.
// 3. DOS will not rename onto an existing name (code 5), so the old page is
//    deleted and the rename is repeated. Between those two calls the page has
//    no file of its own; the new page is whole in "TALVERN.$$$" all along. The
//    menu is not running then (it waits for the companion), so only a crash or
//    a power cut inside that window can show: the menu then finds no page file
//    and shows the page empty, and the new page can be had back by renaming
//    TALVERN.$$$. A delete that fails (a read-only page) leaves the old page as
//    it was.
int16_t save_page_file(int16_t page, const EditedPage& contents) {
    uint8_t name[6];
    int16_t length = page_file_name(page, name);
    int16_t handle = -1;
    int16_t error = create_file(TemporaryName, TemporaryLength, FileAttributeNormal, &handle);
    if (error != 0) return error;
    uint16_t written = 0;
    error = write_block(handle, reinterpret_cast<const uint8_t*>(&contents), PageFileBytes, &written);
    if (error == 0 && written != PageFileBytes) error = DiskFull;
    int16_t closed = close_file(handle);
    if (error == 0) error = closed;
    if (error == 0) {
        error = rename_file(TemporaryName, TemporaryLength, name, length);
        if (error == DosAccessDenied) {
            // DOS's rename does not replace: the old page goes first.
            error = delete_file(name, length);
            // The window: from here on the temporary file is the only copy of
            // the page, and it stays whatever the rename gives.
            if (error == 0) return rename_file(TemporaryName, TemporaryLength, name, length);
        }
    }
    if (error != 0) delete_file(TemporaryName, TemporaryLength);
    return error;
}

int16_t page_error_reason(int16_t error, uint8_t* out) {
    TextBuilder text = {out, 0, ReasonTextBytes};
    if (error == DiskFull) {
        text_append(text, "the disk is full");
    } else if (error == NotAFile) {
        text_append(text, "not a file");
    } else if (error == DosNotSameDevice) {
        text_append(text, "not the same drive");
    } else if (error == DosAccessDenied) {
        text_append(text, "access denied (read-only?)");
    } else {
        uint8_t reason[ErrorReasonBytes];
        text_append_bytes(text, reason, dos_error_reason(error, reason));
    }
    return text.Length;
}
