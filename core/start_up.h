// Start-up: MenuState filled before the first paint.
#ifndef KESTA_CORE_START_UP_H
#define KESTA_CORE_START_UP_H

// Fills MenuState from the command tail, the home drive and directory, the
// companion's presence, "Screen.VX" and the mouse driver. Draws nothing.
void start_up();

#endif
