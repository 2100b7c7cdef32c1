// What the terminal program's entry and the two service files share.
#ifndef KESTA_TERMINAL_HOST_PLATFORM_H
#define KESTA_TERMINAL_HOST_PLATFORM_H

#include <stdint.h>

// Sets up the drives, the home drive and directory, the environment and the
// command tail from the process.
void host_dos_start(int argc, char** argv);

// The int 33h vector: a fixed address when the terminal has a mouse, else 0:0.
bool host_mouse_vector(uint16_t* segment, uint16_t* offset);

#endif
