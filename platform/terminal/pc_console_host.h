// What the PC console on the terminal tells the DOS services beside it.
#ifndef KESTA_TERMINAL_PC_CONSOLE_HOST_H
#define KESTA_TERMINAL_PC_CONSOLE_HOST_H

#include <stdint.h>

// The int 33h vector: a fixed address when the terminal has a mouse, else 0:0.
bool host_mouse_vector(uint16_t* segment, uint16_t* offset);

#endif
