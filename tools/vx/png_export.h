// A picture of a screen: a PNG drawn with the IBM VGA font, as VGA text mode shows it.
#ifndef KESTA_TOOLS_VX_PNG_EXPORT_H
#define KESTA_TOOLS_VX_PNG_EXPORT_H

#include <string>

#include "tools/vx/screen_source.h"

// The PNG of the screen, each cell 8 or 9 (bits) pixels wide and 16 high:
// 640 x 400 or 720 x 400. Bit 7 of an attribute is drawn as VGA shows it
// with blinking on (the menu keeps the blink state it finds, and a PC starts
// with blinking on): the background is the dark colour of bits 4 to 6 and the
// glyph is shown. False with error set when the picture cannot be made.
bool export_png(const DesignedScreen& screen, int bits, std::string& png, std::string& error);

#endif
