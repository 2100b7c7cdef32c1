// Fallback glyphs for terminals without UTF-8, and PC attributes as terminal colours.
#include "platform/terminal/cell_style.h"

namespace {

// Bytes 1..31 and 127: the nearest ASCII character to each symbol.
const char LowSymbols[33] = " @@****.ooooodd*><|!PS_|^v><L-^v";

struct HighEntry {
    uint8_t Byte;
    bool LineDrawing;
    char Letter;
};

// Bytes 80h..FFh: accented letters as their base letter, Greek and mathematical
// signs as look-alikes, lines and boxes (single and double alike) on the
// terminal's line-drawing set. Blocks, shades and symbols are plain ASCII: the
// line-drawing set's other letters are not translated everywhere (tmux and GNU
// screen show its block as "0" and its board as a newline symbol).
const HighEntry High[128] = {
    {0x80, 0, 'C'}, {0x81, 0, 'u'}, {0x82, 0, 'e'}, {0x83, 0, 'a'}, {0x84, 0, 'a'}, {0x85, 0, 'a'},
    {0x86, 0, 'a'}, {0x87, 0, 'c'}, {0x88, 0, 'e'}, {0x89, 0, 'e'}, {0x8A, 0, 'e'}, {0x8B, 0, 'i'},
    {0x8C, 0, 'i'}, {0x8D, 0, 'i'}, {0x8E, 0, 'A'}, {0x8F, 0, 'A'}, {0x90, 0, 'E'}, {0x91, 0, 'e'},
    {0x92, 0, 'E'}, {0x93, 0, 'o'}, {0x94, 0, 'o'}, {0x95, 0, 'o'}, {0x96, 0, 'u'}, {0x97, 0, 'u'},
    {0x98, 0, 'y'}, {0x99, 0, 'O'}, {0x9A, 0, 'U'}, {0x9B, 0, 'c'}, {0x9C, 0, 'L'}, {0x9D, 0, 'Y'},
    {0x9E, 0, 'P'}, {0x9F, 0, 'f'}, {0xA0, 0, 'a'}, {0xA1, 0, 'i'}, {0xA2, 0, 'o'}, {0xA3, 0, 'u'},
    {0xA4, 0, 'n'}, {0xA5, 0, 'N'}, {0xA6, 0, 'a'}, {0xA7, 0, 'o'}, {0xA8, 0, '?'}, {0xA9, 0, '-'},
    {0xAA, 0, '-'}, {0xAB, 0, '%'}, {0xAC, 0, '%'}, {0xAD, 0, '!'}, {0xAE, 0, '<'}, {0xAF, 0, '>'},
    {0xB0, 0, ':'}, {0xB1, 0, '%'}, {0xB2, 0, '#'}, {0xB3, 1, 'x'}, {0xB4, 1, 'u'}, {0xB5, 1, 'u'},
    {0xB6, 1, 'u'}, {0xB7, 1, 'k'}, {0xB8, 1, 'k'}, {0xB9, 1, 'u'}, {0xBA, 1, 'x'}, {0xBB, 1, 'k'},
    {0xBC, 1, 'j'}, {0xBD, 1, 'j'}, {0xBE, 1, 'j'}, {0xBF, 1, 'k'}, {0xC0, 1, 'm'}, {0xC1, 1, 'v'},
    {0xC2, 1, 'w'}, {0xC3, 1, 't'}, {0xC4, 1, 'q'}, {0xC5, 1, 'n'}, {0xC6, 1, 't'}, {0xC7, 1, 't'},
    {0xC8, 1, 'm'}, {0xC9, 1, 'l'}, {0xCA, 1, 'v'}, {0xCB, 1, 'w'}, {0xCC, 1, 't'}, {0xCD, 1, 'q'},
    {0xCE, 1, 'n'}, {0xCF, 1, 'v'}, {0xD0, 1, 'v'}, {0xD1, 1, 'w'}, {0xD2, 1, 'w'}, {0xD3, 1, 'm'},
    {0xD4, 1, 'm'}, {0xD5, 1, 'l'}, {0xD6, 1, 'l'}, {0xD7, 1, 'n'}, {0xD8, 1, 'n'}, {0xD9, 1, 'j'},
    {0xDA, 1, 'l'}, {0xDB, 0, '#'}, {0xDC, 0, '_'}, {0xDD, 0, '['}, {0xDE, 0, ']'}, {0xDF, 0, '"'},
    {0xE0, 0, 'a'}, {0xE1, 0, 'B'}, {0xE2, 0, 'G'}, {0xE3, 0, 'n'}, {0xE4, 0, 'S'}, {0xE5, 0, 's'},
    {0xE6, 0, 'u'}, {0xE7, 0, 't'}, {0xE8, 0, 'O'}, {0xE9, 0, 'O'}, {0xEA, 0, 'O'}, {0xEB, 0, 'd'},
    {0xEC, 0, '8'}, {0xED, 0, 'o'}, {0xEE, 0, 'e'}, {0xEF, 0, 'n'}, {0xF0, 0, '='}, {0xF1, 0, '+'},
    {0xF2, 0, '>'}, {0xF3, 0, '<'}, {0xF4, 0, '('}, {0xF5, 0, ')'}, {0xF6, 0, '/'}, {0xF7, 0, '~'},
    {0xF8, 0, 'o'}, {0xF9, 0, '.'}, {0xFA, 0, '.'}, {0xFB, 0, 'V'}, {0xFC, 0, 'n'}, {0xFD, 0, '2'},
    {0xFE, 0, '*'}, {0xFF, 0, ' '},
};

}  // namespace

FallbackGlyph fallback_glyph(uint8_t character) {
    if (character == 0) return {false, ' '};
    if (character < 0x20) return {false, LowSymbols[character]};
    if (character == 0x7F) return {false, '^'};
    if (character < 0x7F) return {false, static_cast<char>(character)};
    const HighEntry& entry = High[character - 0x80];
    return {entry.LineDrawing, entry.Letter};
}

int16_t curses_colour(uint8_t pc_colour) {
    static const int16_t map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return map[pc_colour & 7];
}

CellStyle style_for_attribute(uint8_t attribute, const TerminalColours& terminal) {
    CellStyle style{};
    const uint8_t foreground = attribute & 0x0F;
    const uint8_t background = (attribute >> 4) & 0x07;
    style.Blink = (attribute & 0x80) && terminal.HasBlink;
    if (terminal.Colours >= 8) {
        style.Background = curses_colour(background);
        style.Foreground = curses_colour(foreground & 7);
        if (foreground >= 8) {
            if (terminal.Colours >= 16)
                style.Foreground = static_cast<int16_t>(style.Foreground + 8);
            else
                style.Bold = true;  // bold is the bright half of eight colours
        }
        style.Hidden = foreground == background;
        return style;
    }
    // Without colours, as a monochrome adapter would: a light ground is reverse
    // video, a bright foreground is bold, blue is underlined, same on same is blank.
    style.Foreground = -1;
    style.Background = -1;
    const bool light_ground = background == 7 || (background != 0 && background >= (foreground & 7));
    if (foreground == background || (foreground == 0 && background == 0)) {
        style.Hidden = true;
        style.Reverse = light_ground && terminal.HasReverse;
        return style;
    }
    style.Reverse = light_ground && terminal.HasReverse;
    style.Bold = foreground >= 8 && terminal.HasBold;
    style.Underline = (foreground & 7) == 1 && !style.Reverse && terminal.HasUnderline;
    return style;
}
