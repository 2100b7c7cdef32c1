// Signals, the children the menu starts, and the terminal's foreground group.
#ifndef KESTA_TERMINAL_JOB_CONTROL_H
#define KESTA_TERMINAL_JOB_CONTROL_H

#include <signal.h>

// Installs the menu's own handlers (before the screen comes up) and the pipe
// through which they wake the wait.
void signals_install();

// The descriptor the wait polls for a signal's wake-up, -1 when there is none;
// and the bytes it holds, drained.
int signals_wake_descriptor();
void signals_drain_wake();

// The terminal's size changed since the last call.
bool signals_take_resize();

// The menu was stopped and has continued since the last call: the terminal is
// to be taken again.
bool signals_take_continue();

// Returns once the terminal is the menu's to take: while the shell has it (the
// menu was continued in the background) the menu stops, as a background job
// that touches its terminal is stopped, until fg continues it in the foreground.
void wait_for_terminal();

// Runs program with argv in directory and waits for it to end; the terminal is
// the child's while it runs, in a process group of its own where the menu can
// do job control. Returns 0, or the errno of a failed start.
int run_child(const char* program, char* const* argv, const char* directory);

#endif
