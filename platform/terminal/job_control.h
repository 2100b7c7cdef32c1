// Signals, the children the menu starts, and the terminal's foreground group.
#ifndef KESTA_TERMINAL_JOB_CONTROL_H
#define KESTA_TERMINAL_JOB_CONTROL_H

#include <signal.h>

// Installs the menu's own handlers (before the screen comes up) and opens the
// device's pipe through which they wake the wait. The handlers leave their
// notes with the device (tty_note_resize, tty_note_continue) and give the
// terminal back through it (tty_give_back_from_signal).
void signals_install();

// Returns once the terminal is the menu's to take: while the shell has it (the
// menu was continued in the background) the menu stops, as a background job
// that touches its terminal is stopped, until fg continues it in the foreground.
void wait_for_terminal();

// What the console does around a child, given by the caller so that job
// control needs nothing above it. Any of them may be null.
struct ChildHooks {
    void (*BeforeChild)();       // the terminal in its normal modes for the child
    void (*AfterChild)();        // the menu's modes again; the next update redraws
    void (*ChildScreenAgain)();  // a stopped child continues: its screen drawn again
};

// Runs program with argv in directory and waits for it to end; the terminal is
// the child's while it runs, in a process group of its own where the menu can
// do job control. Returns 0, or the errno of a failed start.
int run_child(const char* program, char* const* argv, const char* directory, const ChildHooks& hooks);

#endif
