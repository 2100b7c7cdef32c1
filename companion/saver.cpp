// The screen saver: the time in a box that drifts over the screen.
#include <time.h>

#include "companion/jobs.h"
#include "companion/terminal_ui.h"

#include <curses.h>

namespace {

// The time as the menu's clock shows it: 12-hour, no leading zero, AM or PM.
std::string clock_text() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[16];
    snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, local.tm_min, local.tm_sec,
             local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

}  // namespace

void run_screen_saver() {
    const int width = 17;   // "│  12:00:00 AM  │"
    const int height = 4;
    int row = 1, column = 3, down = 1, right = 1;
    for (int tick = 0; !stop_requested(); ++tick) {
        int rows = screen_rows(), columns = screen_columns();
        erase();
        if (rows >= height && columns >= width) {
            put_text(row, column, "┌───────────────┐", Ink::Saver);
            std::string time_text = clock_text();
            std::string inner = std::string((15 - time_text.size()) / 2, ' ') + time_text;
            inner.resize(15, ' ');
            put_text(row + 1, column, "│" + inner + "│", Ink::Saver);
            put_text(row + 2, column, "│  Menu Kesta   │", Ink::Hint);
            put_text(row + 3, column, "└───────────────┘", Ink::Saver);
            // Bounce off the edges; the box moves every other tick.
            if (tick % 2 == 0) {
                if (row + down < 0 || row + down + height > rows) down = -down;
                if (column + right < 0 || column + right + width > columns) right = -right;
                row += down;
                column += right;
                if (row < 0 || row + height > rows) row = 0;
                if (column < 0 || column + width > columns) column = 0;
            }
        }
        refresh();
        InputEvent event = read_input(250);
        if (event.kind == InputEvent::Key || event.kind == InputEvent::Click) return;
    }
}
