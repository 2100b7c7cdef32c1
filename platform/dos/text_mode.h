// Putting the text screen back after a program that left another video mode.
#ifndef KESTA_PLATFORM_DOS_TEXT_MODE_H
#define KESTA_PLATFORM_DOS_TEXT_MODE_H

namespace dos {

// When the BIOS reports anything but an 80-column text mode (2, 3 or 7) on
// display page 0, sets text mode 3 (7 on a monochrome adapter) and page 0.
// An 80-column text screen of another height (80 x 50) is left as it is.
void ensure_text_screen();

}  // namespace dos

#endif
