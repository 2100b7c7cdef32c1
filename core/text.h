// Counted byte texts built in place: decimal numbers, and the command lines,
// clock and messages put together from them.
#ifndef KESTA_CORE_TEXT_H
#define KESTA_CORE_TEXT_H

#include <stdint.h>

// Decimal text of value: no leading blank, no leading zeros, "-" before a
// negative value. out needs room for 6 bytes; returns the length.
int16_t format_number(int16_t value, uint8_t* out);

// Bytes[0..Length) is the text; appends stop silently at Capacity.
struct TextBuilder {
    uint8_t* Bytes;
    int16_t Length;
    int16_t Capacity;
};

void text_append(TextBuilder& text, const char* zero_ended);
void text_append_bytes(TextBuilder& text, const uint8_t* bytes, int16_t length);
void text_append_number(TextBuilder& text, int16_t value);

// The hour (0..23) as a 12-hour clock shows it: 0 and 12 are 12, 13..23 are 1..11.
int16_t twelve_hour(int16_t hour);

// "h:mm:ss", as the menu's clock shows the time: the hour without a leading
// zero, minutes and seconds with two digits.
void text_append_time(TextBuilder& text, int16_t hour, int16_t minute, int16_t second);

// Length of a zero-ended literal.
int16_t text_length(const char* zero_ended);

#endif
