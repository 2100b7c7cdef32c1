// "/message": the file MESSAGES.TXT of the current directory, one screen at a time.
//
// The file is read as it is shown, a block at a time: only the bytes of the
// screen on view (and the next byte, to tell whether more follows) are read,
// so a file of any size costs one small buffer, and paging goes forward
// through it. A device in the file's place (a pipe, a terminal, /dev/zero on
// the terminal) is not read at all: it may never end, or never answer.
#include "companion/jobs/jobs.h"

#include "companion/jobs/console.h"
#include "companion/jobs/message_layout.h"
#include "core/dos_services.h"

namespace {

const char MessagesName[] = "MESSAGES.TXT";

enum : uint16_t { BlockBytes = 256 };

struct MessageFile {
    int16_t Handle;
    bool Open;
    bool Ended;  // end of file, or a read failed: nothing more comes
    uint8_t Block[BlockBytes];
    uint16_t Length, At;
};

// The next byte without taking it; false at the end.
bool peek_next(MessageFile& file, uint8_t* byte) {
    if (file.At == file.Length) {
        if (file.Ended || !file.Open) return false;
        uint16_t got = 0;
        if (read_block(file.Handle, file.Block, BlockBytes, &got) != 0 || got == 0) {
            file.Ended = true;
            return false;
        }
        file.Length = got;
        file.At = 0;
    }
    *byte = file.Block[file.At];
    return true;
}

// Fills screen from the file; returns true when bytes remain after it.
bool fill_screen(MessageFile& file, MessageScreen& screen) {
    message_screen_begin(screen);
    uint8_t byte = 0;
    while (peek_next(file, &byte)) {
        if (!message_screen_add(screen, byte)) return true;
        ++file.At;
    }
    message_screen_end(screen);
    return false;
}

void title(const char* text, int16_t screen_number) {
    fill_row(1, InkTitle);
    put_text(1, 2, InkTitle, text);
    if (screen_number > 0) {
        put_text(1, 12, InkTitle, "screen");
        put_number(1, 19, InkTitle, screen_number);
    }
}

// True for a key or a click that asks for more; false on Esc.
bool wait_to_go_on() { return !is_escape(wait_console()); }

void show_single_note(const char* note) {
    clear_rows(1, ScreenRows);
    title("Messages", 0);
    put_text(3, 2, InkPlain, note);
    put_text(ScreenRows, 2, InkHint, "Press a key to return to the menu.");
    wait_console();
}

}  // namespace

void show_messages_job() {
    static MessageFile file;
    static MessageScreen screen;
    file.Open = file.Ended = false;
    file.Length = file.At = 0;
    const uint8_t* name = reinterpret_cast<const uint8_t*>(MessagesName);
    if (open_for_reading(name, sizeof MessagesName - 1, OpenReadCompatibility, &file.Handle) == 0) {
        file.Open = true;
        if (handle_is_device(file.Handle)) {
            close_handle(file.Handle);
            show_single_note("MESSAGES.TXT is a device, not a file: there is nothing to show.");
            return;
        }
    }
    for (int16_t number = 1;; ++number) {
        bool more = fill_screen(file, screen);
        if (!screen.AnyText && !more) {
            // Blank lines at the end make no screen of their own.
            if (number == 1) show_single_note("There are no messages.");
            break;
        }
        clear_rows(1, ScreenRows);
        title("Messages", number);
        for (int16_t r = 0; r < MessageRows; ++r)
            put_bytes(static_cast<int16_t>(2 + r), 1, InkPlain, screen.Cells[r], MessageColumns);
        put_text(ScreenRows, 2, InkHint,
                 more ? "Any key: next screen   Esc: back to the menu" : "Any key: back to the menu");
        if (!wait_to_go_on() || !more) break;
    }
    if (file.Open) close_handle(file.Handle);
}
