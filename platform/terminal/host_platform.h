// What the terminal programs' entries (kesta, talvern) call to set the platform up.
#ifndef KESTA_TERMINAL_HOST_PLATFORM_H
#define KESTA_TERMINAL_HOST_PLATFORM_H

#include <stdint.h>

#include "platform/terminal/tty.h"  // terminal_program_name, for the entry to set

// Sets up the drives, the home drive and directory, the environment and the
// command tail from the process.
void host_dos_start(int argc, char** argv);

// Opens the terminal, one step after the other, each failure ending the
// program with one line (tty_fail) that gives back what the steps before
// took: the user's modes read, the terminal's description and the menu's
// modes prepared, the signal handlers installed. The screen itself comes up at
// the first update or the first look at the keyboard, so a program that ends
// before drawing leaves no trace. terminal_close (terminal_screen.h) undoes it.
void terminal_open();

#endif
