// The menu's own drawing of the 80 x 25 cells on a terminal, over terminfo strings:
// a model of the terminal's cursor and attributes, and for each changed cell only
// the motion and attribute changes it needs. Everything goes into one buffer that
// the caller writes at once.
#ifndef KESTA_TERMINAL_SCREEN_RENDERER_H
#define KESTA_TERMINAL_SCREEN_RENDERER_H

#include <stddef.h>
#include <stdint.h>

#include "platform/terminal/cell_style.h"
#include "core/pc_console.h"  // ScreenCells

enum : int {
    // Room for the worst redraw: every cell with a move, a reset, two colours,
    // four attributes, a character set switch and its glyph.
    RenderBufferSize = ScreenCells * 96 + 4096,
};

// The terminfo strings the renderer uses; nullptr where the terminal has none.
struct TerminalCapabilities {
    const char* CursorAddress;     // cup
    const char* ClearScreen;       // clear (also homes the cursor)
    const char* ColumnAddress;     // hpa
    const char* CursorForward;     // cuf, with a count
    const char* CursorBack1;       // cub1
    const char* CarriageReturn;    // cr
    const char* CursorDown1;       // cud1
    const char* RepeatChar;        // rep: a character and how many times in all
    const char* ResetAttributes;   // sgr0
    const char* SetForeground;     // setaf
    const char* SetBackground;     // setab
    const char* EnterBold;         // bold
    const char* EnterBlink;        // blink
    const char* EnterUnderline;    // smul
    const char* EnterReverse;      // rev
    const char* EnterLineDrawing;  // smacs
    const char* ExitLineDrawing;   // rmacs
    const char* LineDrawingChars;  // acsc: pairs of line-drawing letter and the terminal's byte
    bool AutoMargins;              // am: writing the last column wraps
    bool EatNewlineGlitch;         // xenl: ... only at the next character
    bool BackColourErase;          // bce: a clear takes the current background
};

struct TerminalOutput {
    char Bytes[RenderBufferSize];
    size_t Length;
};

// The renderer's knowledge of the terminal.
struct ScreenRenderer {
    TerminalCapabilities Caps;
    TerminalColours Colours;
    bool Utf8;
    int Rows, Columns;                // the terminal's size
    int OriginRow, OriginColumn;      // where cell 0 of the 80 x 25 sits, 0-based
    int CursorRow, CursorColumn;      // the terminal's cursor; -1: not known
    int WrapRow;                      // after the last column: the next glyph lands at
                                      // column 0 of this row (-1: no such row)
    bool StyleKnown;                  // Style is what the terminal draws with now
    CellStyle Style;
    bool LineDrawingOn;               // the alternate character set is selected
};

// Forgets the cursor and the attributes (after anything else wrote to the terminal).
void renderer_forget(ScreenRenderer& r);

// Appends a terminfo string, without its padding ($<..>). With parameters: tparm's result.
void output_append(TerminalOutput& out, const char* text);
void output_append_bytes(TerminalOutput& out, const char* bytes, size_t length);

// Moves the terminal's cursor to row and column of the terminal (0-based) the
// shortest way the capabilities allow.
void renderer_move(ScreenRenderer& r, TerminalOutput& out, int row, int column);

// Makes the terminal draw with style, changing only what differs.
void renderer_set_style(ScreenRenderer& r, TerminalOutput& out, const CellStyle& style);

// The terminal's own colours and no attributes (sgr0).
void renderer_reset_style(ScreenRenderer& r, TerminalOutput& out);

// Clears the terminal with the background of attribute's style (or in the
// terminal's own colours when use_attribute is false); the cursor is then home.
// Returns whether the cleared cells now hold blanks of that attribute (bce).
bool renderer_clear(ScreenRenderer& r, TerminalOutput& out, bool use_attribute, uint8_t attribute);

// Draws every cell whose look differs from shown (every cell when all), and
// records it in shown. A blank differs only in its background: its foreground
// cannot be seen. Cells beyond the terminal are left out.
void renderer_draw(ScreenRenderer& r, TerminalOutput& out, const uint16_t* cells, uint16_t* shown, bool all);

// Draws cell at the screen's row and column (0-based, from the origin).
void renderer_draw_cell(ScreenRenderer& r, TerminalOutput& out, int row, int column, uint16_t cell);

// Draws character's glyph there in the terminal's own colours.
void renderer_draw_plain(ScreenRenderer& r, TerminalOutput& out, int row, int column, uint8_t character);

// Back to the terminal's ordinary character set.
void renderer_end_line_drawing(ScreenRenderer& r, TerminalOutput& out);

// Writes a plain text (printable ASCII only) at the terminal's row and column.
void renderer_text(ScreenRenderer& r, TerminalOutput& out, int row, int column, const char* text, int length);

// A terminfo string as the renderer uses it: nullptr where the terminal has
// none (terminfo answers 0, or -1 for a name that is no string capability).
const char* terminfo_string(const char* value);

// Reads the renderer's strings and flags from the terminal description that
// setupterm loaded: the moves, the clear, the colours and attributes, the line
// drawing set, the margins.
void renderer_read_capabilities(TerminalCapabilities& caps);

#endif
