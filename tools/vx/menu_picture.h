// The whole menu screen over a background, as the menu paints it on its first pass.
#ifndef KESTA_TOOLS_VX_MENU_PICTURE_H
#define KESTA_TOOLS_VX_MENU_PICTURE_H

#include <stdint.h>

#include <string>

#include "tools/vx/screen_source.h"

struct MenuMoment {
    uint8_t hour = 12, minute = 0;          // the clock
    uint8_t month = 1, day = 1;             // the date
    uint16_t year = 2000;
};

// Runs the menu on the simulated PC with the background and the page file as
// page 1 of a home, at that moment, and gives the 2000 cells of its first
// screen. False with error set when the menu ended instead of showing it (a
// page file it refuses).
bool paint_menu_screen(const DesignedScreen& background, const std::string& page, const MenuMoment& moment,
                       DesignedScreen& shown, std::string& error);

#endif
