// The messages of the home folder: the file MESSAGES.TXT, shown one screen at a time.
#include <vector>

#include "companion/jobs.h"
#include "companion/terminal_ui.h"
#include "platform/host/folder_lookup.h"
#include "tools/common/files.h"

#include <curses.h>

namespace {

const char MessagesName[] = "MESSAGES.TXT";

// Screen lines of the file's code page 437 text: LF ends a line, a CR before
// it is dropped, a tab moves to the next multiple of 8, and long lines wrap.
// Every other byte, controls included, stays a glyph.
std::vector<std::string> screen_lines(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
            continue;
        }
        if (c == '\t') {
            do line += ' '; while (line.size() % 8 != 0 && line.size() < width);
        } else {
            line += c;
        }
        if (line.size() >= width) {
            lines.push_back(line.substr(0, width));
            line.erase(0, width);
        }
    }
    if (!line.empty()) lines.push_back(line);
    while (!lines.empty() && lines.back().find_first_not_of(" \r") == std::string::npos)
        lines.pop_back();
    return lines;
}

void put_line(int row, const std::string& line) {
    put_bytes(row, 0, reinterpret_cast<const uint8_t*>(line.data()), line.size(), Ink::Plain);
}

bool wait_for_key() {
    for (;;) {
        InputEvent event = read_input(-1);
        if (stop_requested()) return false;
        if (event.kind == InputEvent::Key || event.kind == InputEvent::Click) return !is_escape(event);
    }
}

}  // namespace

std::string find_messages_file(const std::string& folder) { return find_folder_entry(folder, MessagesName); }

void show_messages(const std::string& folder) {
    std::string name = find_messages_file(folder);
    std::string text, error;
    if (!name.empty() && !read_whole_file(folder + "/" + name, text, error)) text.clear();
    int columns = screen_columns() < 80 ? screen_columns() : 80;
    std::vector<std::string> lines = screen_lines(text, static_cast<size_t>(columns > 0 ? columns : 1));

    int body = screen_rows() - 2;
    if (body < 1) body = 1;
    if (lines.empty()) {
        erase();
        fill_row(0, Ink::Title);
        put_text(0, 1, "Messages", Ink::Title);
        put_text(2, 1, "There are no messages.", Ink::Plain);
        put_text(screen_rows() - 1, 1, "Press a key to return to the menu.", Ink::Hint);
        refresh();
        wait_for_key();
        return;
    }
    int screens = (static_cast<int>(lines.size()) + body - 1) / body;
    for (int s = 0; s < screens; ++s) {
        erase();
        fill_row(0, Ink::Title);
        put_text(0, 1, "Messages  " + std::to_string(s + 1) + " of " + std::to_string(screens),
                 Ink::Title);
        for (int r = 0; r < body && s * body + r < static_cast<int>(lines.size()); ++r)
            put_line(1 + r, lines[static_cast<size_t>(s * body + r)]);
        put_text(screen_rows() - 1, 1,
                 s + 1 < screens ? "Any key: next screen   Esc: back to the menu"
                                 : "Any key: back to the menu",
                 Ink::Hint);
        refresh();
        if (!wait_for_key()) return;
    }
}
