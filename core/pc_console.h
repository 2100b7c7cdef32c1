// PC console services the menu relies on: BIOS data, text video memory, int 10h,
// int 16h and the int 33h mouse driver.
//
// The core reaches the console only through these declarations. Each platform
// folder (sim/, terminal/, dos/) supplies one definition of every operation here.
// Register values are passed and returned as the BIOS and the mouse driver use
// them; the comments name the function and registers each operation stands for.
#ifndef KESTA_PLATFORM_PC_CONSOLE_H
#define KESTA_PLATFORM_PC_CONSOLE_H

#include <stdint.h>

// The BIOS data area's segment, and the offsets in it that the menu reads.
enum : uint16_t {
    BiosDataSegment = 0x40,
    BiosVideoColumns = 0x4A,   // word: columns of the current mode
    BiosModeSelect = 0x65,     // byte: copy of the CGA mode select register; bit 5 blink
    BiosCrtcPort = 0x63,       // word: 3B4h monochrome adapter, 3D4h colour adapter
    BiosRowsMinusOne = 0x84,   // byte: rows - 1, valid when an EGA/VGA answers
    BiosKeyboardFlags3 = 0x96, // byte: bit 4 set when an enhanced keyboard is present
};

// The mouse driver's interrupt, whose vector (DOS function 35h) tells whether
// a driver is there.
enum : uint8_t {
    MouseInterrupt = 0x33,
};

enum : uint16_t {
    VideoSegmentColour = 0xB800,
    VideoSegmentMono = 0xB000,
};

// The text screen the menu runs on, in every program and on every platform.
enum : int16_t {
    ScreenColumns = 80,
    ScreenRows = 25,
    ScreenCells = ScreenColumns * ScreenRows,  // cells 0..1999 in row-major order
};
// A blank in light grey on black, as the BIOS clears the screen.
enum : uint16_t {
    BlankCell = 0x0720,
};

// A byte or word of PC memory at segment:offset (the BIOS data area is segment
// 0040h; the mouse test reads the byte an interrupt vector points at).
uint8_t peek_byte(uint16_t segment, uint16_t offset);
uint16_t peek_word(uint16_t segment, uint16_t offset);

// Text video memory of display page 0 at segment (B800h or B000h): the cell at
// byte offset 2 * index holds the character in its low byte and the attribute in
// its high byte. video_store writes one cell; video_copy writes count cells from
// cell 0 on. Neither waits for the display.
void video_store(uint16_t segment, uint16_t index, uint16_t cell);
void video_copy(uint16_t segment, const uint16_t* cells, uint16_t count);

// Int 10h function 0Fh.
struct VideoMode {
    uint8_t Columns;  // AH
    uint8_t Mode;     // AL
    uint8_t Page;     // BH
};
VideoMode video_get_mode();

// Int 10h function 12h with BL = 10h: true when BL came back changed (EGA/VGA).
bool video_ega_present();

// Int 10h function 06h with AL = 0 (blank the window), BH = attribute, CX = 0
// (row 0, column 0), DH = last_row, DL = last_column (both counted from 0).
void video_clear_window(uint8_t attribute, uint8_t last_row, uint8_t last_column);

// Int 10h function 02h: cursor of page to row, column (both counted from 0).
void video_set_cursor_position(uint8_t page, uint8_t row, uint8_t column);

// Int 10h function 03h: the cursor shape of page, first scan line in the high
// byte (CH), last in the low byte (CL).
uint16_t video_get_cursor_shape(uint8_t page);

// Int 10h function 01h: CH = shape high byte, CL = low byte, AL = current mode.
// Bit 5 of CH set hides the cursor.
void video_set_cursor_shape(uint16_t shape, uint8_t mode);
enum : uint16_t {
    CursorHiddenBit = 0x2000,  // bit 5 of the first scan line (CH): no cursor shows
};

// Whether attribute bit 7 makes a cell blink (true) or selects a bright
// background (false). On a VGA (int 10h 1A00h answers AL = 1Ah) this is bit 3
// of the attribute controller's mode control register (index 10h), read from
// the adapter: VGA BIOSes differ in whether int 10h 1003h keeps the BIOS data
// copy up to date (DOSBox does, the VGA BIOS of QEMU does not). Elsewhere it is
// that copy, bit 5 of 0040:0065.
bool video_blink_enabled();

// Int 10h AX = 1003h: BL = 1 lets attribute bit 7 blink, BL = 0 makes it a
// bright background (EGA/VGA).
void video_set_blink(bool blink);

// Int 10h function 0Eh: teletype output of one character (07h beeps).
void video_teletype(uint8_t character);

// Int 16h functions 01h / 11h (enhanced): true when a key is waiting (ZF clear).
bool keyboard_key_waiting(bool enhanced);

// Int 16h functions 00h / 10h (enhanced): the waiting key, scan code in the high
// byte (AH), character in the low byte (AL). Called only after
// keyboard_key_waiting reported a key.
uint16_t keyboard_read_key(bool enhanced);

// Int 33h function 00h: AX as the driver returns it (non-zero: installed); the
// button count goes to *button_count (BX).
uint16_t mouse_reset(uint16_t* button_count);

// Int 33h function 15h: BX, the size of the driver's state buffer.
uint16_t mouse_state_size();

// Int 33h functions 01h and 02h.
void mouse_show_pointer();
void mouse_hide_pointer();

// Int 33h function 03h: the pointer position in virtual pixels (CX, DX).
void mouse_get_position(uint16_t* x, uint16_t* y);

// Int 33h function 05h with BX = button (0 left, 1 right): presses of that
// button since the previous call (BX). The counter resets on each call.
uint16_t mouse_button_presses(uint16_t button);

// The end of one pass of a polling loop: the main loop calls it once a pass,
// after the pass has served its key or click and painted, and the companion's
// loops once a look. Only here does a platform bring the screen up to date
// and wait, and only until a key or a click waits or the clock's second
// changes (from the second of the last time_of_day answer), so that the clock,
// the idle timer and every key are served as promptly as by a loop that never
// waits. While keys wait, a platform may leave the screen as it is for the
// next pass to finish it: the terminal sends a burst of typed-ahead keys'
// pages once, the screen they end on. DOS gives the processor back until the
// next interrupt when no key waits.
void end_pass();

#endif
