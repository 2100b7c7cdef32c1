// Signals, the children the menu starts, and the terminal around them.
#include "platform/terminal/job_control.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal/terminal_screen.h"

namespace {

int wake_pipe[2] = {-1, -1};  // signal handlers write a byte here
volatile sig_atomic_t resize_pending = 0;
volatile sig_atomic_t running_child = 0;  // the child that runs now, 0 when none

// The running child gets a hangup or a termination as the menu did (any other
// fatal signal as a termination), two seconds to end, and then a kill; it is
// reaped before the terminal is given back.
void end_child(int number) {
    const pid_t child = static_cast<pid_t>(running_child);
    if (child <= 0) return;
    kill(child, number == SIGHUP ? SIGHUP : SIGTERM);
    for (int tries = 0; tries < 200; ++tries) {
        if (waitpid(child, nullptr, WNOHANG) != 0) return;  // ended, or already reaped
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Restores the terminal with async-signal-safe calls, then lets the signal take
// its ordinary course.
void fatal_signal(int number) {
    end_child(number);
    terminal_restore_from_signal();
    signal(number, SIG_DFL);
    raise(number);
}

void wake() {
    if (wake_pipe[1] >= 0) {
        char byte = 'w';
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
}

void resize_signal(int) {
    int saved_errno = errno;
    resize_pending = 1;
    wake();
    errno = saved_errno;
}

}  // namespace

void signals_install() {
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = fatal_signal;
    const int fatal[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    for (int number : fatal) sigaction(number, &action, nullptr);
    action.sa_handler = resize_signal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

int signals_wake_descriptor() { return wake_pipe[0]; }

void signals_drain_wake() {
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool signals_take_resize() {
    if (!resize_pending) return false;
    resize_pending = 0;
    return true;
}

int run_child(const char* program, char* const* argv, const char* directory) {
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return EMFILE;
    terminal_before_child();
    struct sigaction ignore, old_interrupt, old_quit;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t child = fork();
    if (child == 0) {
        const int defaults[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGSEGV,
                                SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE};
        for (int number : defaults) signal(number, SIG_DFL);
        if (chdir(directory) == 0) execv(program, argv);
        int failure = errno;
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int failure = 0;
    if (child < 0) {
        failure = errno;
    } else {
        running_child = child;
        ssize_t n;
        do n = read(report[0], &failure, sizeof failure);
        while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(sizeof failure)) failure = 0;
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        running_child = 0;
    }
    close(report[0]);
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    terminal_after_child();
    return failure;
}
