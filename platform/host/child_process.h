// Starting a program and waiting for it, as the menu's host exec and kesta-cmd
// both do: fork, exec, a failed exec reported back, a wait through signals,
// and for a job its own process group with the terminal handed over.
#ifndef KESTA_PLATFORM_HOST_CHILD_PROCESS_H
#define KESTA_PLATFORM_HOST_CHILD_PROCESS_H

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

struct ChildLaunch {
    const char* Program = nullptr;          // the file to exec
    char* const* Arguments = nullptr;       // its argv, null-terminated
    char* const* Environment = nullptr;     // its environment; null keeps the caller's
    const char* Directory = nullptr;        // where it runs; null keeps the caller's
    bool OwnGroup = false;                  // in a process group of its own
    bool Foreground = false;                // that group is made the foreground group of the
                                            // terminal on standard input (needs OwnGroup)
    const int* DefaultSignals = nullptr;    // set back to their default action in the child
    int DefaultSignalCount = 0;
    // Runs in the caller once the child exists, its group and the terminal
    // set, while every signal is still blocked: the place to record the child
    // where a signal handler looks for it.
    void (*Started)(pid_t child, const ChildLaunch& launch) = nullptr;
};

// Forks and execs launch. *child is the new process, or -1 when none could be
// made. Returns 0 once the program runs, else the errno of what failed: the
// pipe or the fork (no child), or the child's chdir or exec (the child has then
// ended with status 127 and is still to be waited for).
int start_child(const ChildLaunch& launch, pid_t* child);

// waitpid(child, status, flags), tried again when a signal interrupts it.
pid_t wait_for_child(pid_t child, int* status, int flags);

// Makes group the foreground group of the terminal on standard input. A
// background process that asks gets SIGTTOU, so that is ignored around the
// call. Async-signal-safe.
void hand_terminal_to(pid_t group);

// tcgetattr and tcsetattr, tried again when a signal interrupts them (a
// continue after a stop does). Async-signal-safe.
int get_terminal_modes(int fd, struct termios* modes);
int set_terminal_modes(int fd, int when, const struct termios* modes);

// Ctrl-C and Ctrl-\ are the child's while it runs, as with system(): the caller
// ignores them until it puts back what ignore_keyboard_signals saved.
struct KeyboardSignals {
    struct sigaction Interrupt, Quit;
};
void ignore_keyboard_signals(KeyboardSignals* saved);
void restore_keyboard_signals(const KeyboardSignals& saved);

#endif
