// Counted byte texts built in place: the menu's command lines, clock and messages.
#ifndef KESTA_CORE_TEXT_H
#define KESTA_CORE_TEXT_H

#include <stdint.h>

// Bytes[0..Length) is the text; appends stop silently at Capacity.
struct TextBuilder {
    uint8_t* Bytes;
    int16_t Length;
    int16_t Capacity;
};

void text_append(TextBuilder& text, const char* zero_ended);
void text_append_bytes(TextBuilder& text, const uint8_t* bytes, int16_t length);
void text_append_number(TextBuilder& text, int16_t value);

// Length of a zero-ended literal.
int16_t text_length(const char* zero_ended);

#endif
