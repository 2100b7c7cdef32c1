// "/scrsave": the time in a box that drifts over a dark screen until a key or a click.
#include "companion/jobs/jobs.h"

#include "companion/jobs/console.h"
#include "core/text.h"
#include "core/dos_services.h"

namespace {

enum : int16_t { BoxWidth = 17, BoxHeight = 4, InnerWidth = BoxWidth - 2 };

enum : uint8_t {
    BoxTopLeft = 0xDA, BoxTopRight = 0xBF, BoxBottomLeft = 0xC0, BoxBottomRight = 0xD9,
    BoxHorizontal = 0xC4, BoxVertical = 0xB3,
};

// The time as the menu's clock shows it: 12-hour, no leading zero, AM or PM.
int16_t clock_text(const ConsoleClock& now, uint8_t* out) {
    TextBuilder text = {out, 0, 12};
    text_append_time(text, twelve_hour(now.Hour), now.Minute, now.Second);
    text_append(text, now.Hour < 12 ? " AM" : " PM");
    return text.Length;
}

void draw_box(int16_t row, int16_t column, const ConsoleClock& now) {
    uint8_t line[BoxWidth];
    line[0] = BoxTopLeft;
    for (int16_t i = 1; i < BoxWidth - 1; ++i) line[i] = BoxHorizontal;
    line[BoxWidth - 1] = BoxTopRight;
    put_bytes(row, column, InkSaver, line, BoxWidth);
    line[0] = BoxBottomLeft;
    line[BoxWidth - 1] = BoxBottomRight;
    put_bytes(static_cast<int16_t>(row + 3), column, InkSaver, line, BoxWidth);

    uint8_t time[12];
    int16_t length = clock_text(now, time);
    for (uint8_t& b : line) b = ' ';
    line[0] = line[BoxWidth - 1] = BoxVertical;
    int16_t start = static_cast<int16_t>(1 + (InnerWidth - length) / 2);
    for (int16_t i = 0; i < length; ++i) line[start + i] = time[i];
    put_bytes(static_cast<int16_t>(row + 1), column, InkSaver, line, BoxWidth);
    put_bytes(static_cast<int16_t>(row + 2), column, InkSaver, line, 1);
    put_text(static_cast<int16_t>(row + 2), static_cast<int16_t>(column + 1), InkHint, "  Menu Kesta   ");
    put_bytes(static_cast<int16_t>(row + 2), static_cast<int16_t>(column + BoxWidth - 1), InkSaver, line, 1);
}

}  // namespace

void run_screen_saver_job() {
    int16_t row = 2, column = 4, down = 1, right = 1;
    // The box is drawn before the first look at the keyboard, so a key that
    // waits already ends the saver only after it showed.
    DosTime start = time_of_day();
    ConsoleClock now = {start.Hour, start.Minute, start.Second};
    ConsoleInput input = {InputNothing, 0, 0, 0, 0};
    uint8_t shown_second = 0xFF;
    for (;;) {
        // A new second moves the box one cell, bouncing off the edges.
        if (now.Second != shown_second) {
            if (shown_second != 0xFF) {
                if (row + down < 1 || row + down + BoxHeight - 1 > ScreenRows) down = static_cast<int16_t>(-down);
                if (column + right < 1 || column + right + BoxWidth - 1 > ScreenColumns)
                    right = static_cast<int16_t>(-right);
                row = static_cast<int16_t>(row + down);
                column = static_cast<int16_t>(column + right);
            }
            clear_rows(1, ScreenRows);
            draw_box(row, column, now);
            shown_second = now.Second;
        }
        input = tick_console(&now);
        if (input.Kind != InputNothing) break;
    }
}
