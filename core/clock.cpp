// The time of the pass, and the clock and the date on row 23, rewritten on every pass.
#include "core/clock.h"

#include "core/menu_state.h"
#include "core/text.h"
#include "core/display/text_output.h"
#include "core/dos_services.h"

namespace {

enum : int16_t { ClockRow = 23, ClockColumn = 43, DateColumn = 62, ClockCells = 11 };

void append_two_digits(TextBuilder& text, int16_t value) {
    uint8_t digits[2] = {static_cast<uint8_t>('0' + value / 10 % 10), static_cast<uint8_t>('0' + value % 10)};
    text_append_bytes(text, digits, 2);
}

}  // namespace

void read_time() {
    DosTime now = time_of_day();
    menu.Hour = now.Hour;
    menu.Minute = now.Minute;
    menu.Second = now.Second;
    // A true 12-hour clock: hour 0 is 12 AM, hour 12 is 12 PM.
    bool afternoon = menu.Hour >= 12;
    menu.Hour = twelve_hour(menu.Hour);
    const char* am_pm = afternoon ? " PM" : " AM";
    for (int16_t i = 0; i < 3; ++i) menu.AmPm.Bytes[i] = static_cast<uint8_t>(am_pm[i]);
    menu.AmPm.Length = 3;
}

void show_clock_and_date() {
    // Always 11 cells, so a shorter time leaves no stale character behind it.
    uint8_t clock[ClockCells];
    TextBuilder text = {clock, 0, ClockCells};
    text_append_time(text, menu.Hour, menu.Minute, menu.Second);
    text_append_bytes(text, menu.AmPm.Bytes, menu.AmPm.Length);
    while (text.Length < ClockCells) clock[text.Length++] = ' ';
    print_at(ClockRow, ClockColumn, PlainAttribute, clock, text.Length);

    DosDate today = current_date();
    uint8_t date[10];
    TextBuilder date_text = {date, 0, 10};
    append_two_digits(date_text, today.Month);
    text_append(date_text, "-");
    append_two_digits(date_text, today.Day);
    text_append(date_text, "-");
    append_two_digits(date_text, static_cast<int16_t>(today.Year / 100));
    append_two_digits(date_text, static_cast<int16_t>(today.Year % 100));
    print_at(ClockRow, DateColumn, PlainAttribute, date, date_text.Length);
}
