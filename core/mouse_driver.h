// Whether a mouse driver is there, and how many buttons it reports.
#ifndef KESTA_CORE_MOUSE_DRIVER_H
#define KESTA_CORE_MOUSE_DRIVER_H

#include <stdint.h>

// The buttons of the installed mouse driver as a signed count, 0 without a
// driver. The vector of int 33h is tested first (0:0, or a bare interrupt
// return, is no driver); a reset that answers FFFFh buttons is the common
// two-button kind. A count of 0 or below (8000h..FFFEh) means no usable mouse.
int16_t mouse_driver_buttons();

#endif
