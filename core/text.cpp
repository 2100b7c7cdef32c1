// Decimal text of signed 16-bit values, and the counted-text helpers built on it.
#include "core/text.h"

int16_t format_number(int16_t value, uint8_t* out) {
    // Work on the magnitude as a 32-bit value so that -32768 has one.
    int32_t magnitude = value < 0 ? -static_cast<int32_t>(value) : value;
    uint8_t digits[5];
    int16_t count = 0;
    do {
        digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int16_t length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = digits[--count];
    return length;
}

int16_t text_length(const char* zero_ended) {
    int16_t length = 0;
    while (zero_ended[length] != 0) ++length;
    return length;
}

void text_append_bytes(TextBuilder& text, const uint8_t* bytes, int16_t length) {
    for (int16_t i = 0; i < length && text.Length < text.Capacity; ++i) {
        text.Bytes[text.Length++] = bytes[i];
    }
}

void text_append(TextBuilder& text, const char* zero_ended) {
    text_append_bytes(text, reinterpret_cast<const uint8_t*>(zero_ended), text_length(zero_ended));
}

void text_append_number(TextBuilder& text, int16_t value) {
    uint8_t digits[6];
    text_append_bytes(text, digits, format_number(value, digits));
}

int16_t twelve_hour(int16_t hour) {
    if (hour > 12) return static_cast<int16_t>(hour - 12);
    return hour == 0 ? int16_t{12} : hour;
}

void text_append_time(TextBuilder& text, int16_t hour, int16_t minute, int16_t second) {
    text_append_number(text, hour);
    const int16_t parts[2] = {minute, second};
    for (int16_t part : parts) {
        text_append(text, part < 10 ? ":0" : ":");
        text_append_number(text, part);
    }
}
