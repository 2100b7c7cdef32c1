// Whether a mouse driver is there, and how many buttons it reports.
#ifndef KESTA_CORE_MOUSE_DRIVER_H
#define KESTA_CORE_MOUSE_DRIVER_H

#include <stdint.h>

// The buttons of the installed mouse driver as a signed count, 0 without a
// driver. The vector of int 33h is tested first (0:0, or a bare interrupt
// return, is no driver); a reset that answers FFFFh buttons is the common
// two-button kind. A count of 0 or below (8000h..FFFEh) means no usable mouse.
int16_t mouse_driver_buttons();

// The one rule by which the menu and the companion use the mouse: a driver
// whose reset reported buttons (a count above 0) and that also answers function
// 15h (an int 33h vector with a segment, and a state size other than 0). A
// driver that answers the reset alone is left alone: the pointer is never
// shown, and presses are never asked for.
bool mouse_driver_usable(int16_t button_count);

#endif
