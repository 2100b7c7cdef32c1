// MenuState: the one record of program-wide state, read and written by every part.
#ifndef KESTA_CORE_MENU_STATE_H
#define KESTA_CORE_MENU_STATE_H

#include <stdint.h>

#include "core/display/screen_image.h"
#include "core/pages/menu_table.h"

// A counted byte string of at most N bytes, kept in place.
template <int16_t N>
struct FixedText {
    int16_t Length;
    uint8_t Bytes[N];
};

// Screen-saver timing of the main loop.
struct IdleTimer {
    bool ResetPending;     // set by every key, click and completed command
    int16_t TargetMinute;  // minute of the hour (0..59) at which the saver runs
};

// Text attributes of the status line, the page label and the titles.
struct ColourScheme {
    uint8_t StatusColour;     // 11 in colour, 7 in "/mo"
    uint8_t PageLabelColour;  // 13 in colour, 7 in "/mo"
    uint8_t TitleColour;      // 14 in colour, 15 in "/mo"
};

// Where the menu returns after running anything.
struct HomeLocation {
    uint8_t HomeDrive;              // upper-case letter of the default drive at start-up
    FixedText<64> HomeDirectory;    // "\" and the current directory, at most 64 bytes
};

// The background painter's work area: one element between paints, 2001 while a
// paint runs (elements 1..2000 are the decoded cells). Cells points at Single or
// at a block from the platform's allocator.
struct ScreenWorkArea {
    ScreenCell* Cells;
    int16_t Count;
    ScreenCell Single;
};

// The fields in groups by how long a value lasts.
struct MenuState {
    // Fixed once start-up is done (the last two once the first pass has polled).
    bool MonoMode;                 // "/mo" in the command tail
    FixedText<3> SwitchSuffix;     // "/mo" in monochrome mode, else empty
    struct ColourScheme ColourScheme;
    uint8_t PackedScreen[PackedScreenBytes];  // first 548 bytes of "Screen.VX"
    struct HomeLocation HomeLocation;
    bool CompanionPresent;         // "TALVERN.exe" opened at start-up
    ConsoleLook StartLook;         // cursor shape and blink state found at start, given back at the end
    int16_t MouseButtons;          // button count from the driver reset, 0 for none
    bool MouseAvailable;           // buttons, and function 15h answers: every mouse operation depends on it
    bool InputChosen;              // poll_input made its keyboard and mouse choices
    bool EnhancedKeyboard;         // int 16h 10h/11h instead of 00h/01h

    // Kept from pass to pass while the menu runs.
    int16_t CurrentPage;           // 1..999
    struct MenuTable MenuTable;    // entries 1..17 of the current page
    struct IdleTimer IdleTimer;    // screen-saver timing
    bool MenuShown;                // the menu has been painted once (for failure exits)
    bool PointerShown;             // the last guarded show was not yet followed by a hide

    // Set anew by each pass of the main loop.
    int16_t Hour, Minute, Second;  // the time read by the current pass (Hour in 12-hour form)
    FixedText<3> AmPm;             // " AM" or " PM"
    int16_t KeyCode;               // character code of the pass, 0 for none; the CommandCode
    int16_t ScanCode;              // scan code of the pass, 0 for none
    int16_t LeftPresses, RightPresses;  // presses since the previous pass
    int16_t MouseRow, MouseColumn;      // cell under the pointer, 1-based
    int16_t CellIndex;             // (MouseRow - 1) * 80 + MouseColumn

    // Set and used within one operation.
    int16_t DosError;              // 0, a DOS error code, or -1 for a short read
    int16_t FileHandle;            // handle of the data file being read
    int16_t EntryIndex;            // entry being launched, 1..17
    ScreenWorkArea ScreenWork;     // grown for one background paint; see ScreenWorkArea
};

// The single instance, from process start to process end.
extern MenuState menu;

#endif
