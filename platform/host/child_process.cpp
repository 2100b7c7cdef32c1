// Starting a program and waiting for it.
#include "platform/host/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

void hand_terminal_to(pid_t group) {
    struct sigaction ignore, old;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &old);
    while (tcsetpgrp(STDIN_FILENO, group) != 0 && errno == EINTR) {
    }
    sigaction(SIGTTOU, &old, nullptr);
}

int get_terminal_modes(int fd, struct termios* modes) {
    int r;
    do r = tcgetattr(fd, modes);
    while (r != 0 && errno == EINTR);
    return r;
}

int set_terminal_modes(int fd, int when, const struct termios* modes) {
    int r;
    do r = tcsetattr(fd, when, modes);
    while (r != 0 && errno == EINTR);
    return r;
}

int start_child(const ChildLaunch& launch, pid_t* child) {
    *child = -1;
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const bool foreground = launch.OwnGroup && launch.Foreground;
    // No signal handler may run between the fork and the caller's records.
    sigset_t all, old_mask;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_mask);
    const pid_t pid = fork();
    if (pid == 0) {
        // Both sides make the group and hand it the terminal, so that the child
        // never runs its program outside it.
        if (launch.OwnGroup) setpgid(0, 0);
        if (foreground) hand_terminal_to(getpid());
        for (int i = 0; i < launch.DefaultSignalCount; ++i) signal(launch.DefaultSignals[i], SIG_DFL);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        if (launch.Directory == nullptr || chdir(launch.Directory) == 0) {
            if (launch.Environment != nullptr) execve(launch.Program, launch.Arguments, launch.Environment);
            else execv(launch.Program, launch.Arguments);
        }
        int failure = errno;
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        const int failure = errno;
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        close(report[0]);
        return failure;
    }
    if (launch.OwnGroup) setpgid(pid, pid);
    if (foreground) hand_terminal_to(pid);
    if (launch.Started != nullptr) launch.Started(pid, launch);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    *child = pid;
    int failure = 0;
    ssize_t n;
    do n = read(report[0], &failure, sizeof failure);
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof failure)) failure = 0;
    close(report[0]);
    return failure;
}

pid_t wait_for_child(pid_t child, int* status, int flags) {
    pid_t r;
    do r = waitpid(child, status, flags);
    while (r < 0 && errno == EINTR);
    return r;
}

void ignore_keyboard_signals(KeyboardSignals* saved) {
    struct sigaction ignore;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved->Interrupt);
    sigaction(SIGQUIT, &ignore, &saved->Quit);
}

void restore_keyboard_signals(const KeyboardSignals& saved) {
    sigaction(SIGINT, &saved.Interrupt, nullptr);
    sigaction(SIGQUIT, &saved.Quit, nullptr);
}
