// Signals, the children the menu starts, and the terminal around them.
//
// Each child runs in a process group of its own, which is the terminal's
// foreground group while it runs, as a shell runs a job: the keyboard's signals
// (Ctrl-C, Ctrl-\, Ctrl-Z) and a resize reach that group and not the menu, and
// a signal that ends the menu ends the whole group, grandchildren included.
// Without a controlling terminal at all the child still gets a group of its own,
// which nothing but the menu signals; when the menu cannot do job control on a
// terminal it has (standard input is not that terminal, or the menu is not in
// its foreground) the child shares the menu's group instead, as with system().
#include "platform/terminal/job_control.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/child_process.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty.h"

namespace {

// Job control's part of the record (terminal.h), by shorter names.
volatile sig_atomic_t& running_child = terminal.Jobs.RunningChild;
volatile sig_atomic_t& child_group = terminal.Jobs.ChildGroup;
volatile sig_atomic_t& child_foreground = terminal.Jobs.ChildForeground;
volatile sig_atomic_t& child_reaped = terminal.Jobs.ChildReaped;
volatile sig_atomic_t& waiting_for_child = terminal.Jobs.WaitingForChild;
int (&child_defaults)[sizeof terminal.Jobs.ChildDefaults / sizeof(int)] = terminal.Jobs.ChildDefaults;
int& child_default_count = terminal.Jobs.ChildDefaultCount;

const int GraceSteps = 200;                  // 10 ms each: two seconds to end
const int KillSteps = 500;                   // how long a killed group may take to vanish

void pause_briefly() {
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// ----- processes, read from /proc with async-signal-safe calls only --------

struct ProcessState {
    char State;  // R, S, T, Z, ...
    pid_t Parent, Group, Session;
};

long parse_number(const char*& p, const char* end) {
    while (p < end && *p == ' ') ++p;
    bool negative = p < end && *p == '-';
    if (negative) ++p;
    long value = 0;
    while (p < end && *p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    return negative ? -value : value;
}

bool read_process(pid_t pid, ProcessState* out) {
    char path[32] = "/proc/";
    char digits[16];
    int n = 0;
    for (unsigned long v = static_cast<unsigned long>(pid); n == 0 || v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    size_t at = 6;
    while (n > 0) path[at++] = digits[--n];
    memcpy(path + at, "/stat", 6);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    ssize_t length = read(fd, text, sizeof text);
    close(fd);
    if (length <= 0) return false;
    // "pid (name) state ppid pgrp session ..."; the name may hold anything, so
    // the fields start after its last parenthesis.
    const char* end = text + length;
    const char* p = end;
    while (p > text && p[-1] != ')') --p;
    if (p == text || end - p < 3) return false;
    ++p;
    out->State = *p++;
    out->Parent = static_cast<pid_t>(parse_number(p, end));
    out->Group = static_cast<pid_t>(parse_number(p, end));
    out->Session = static_cast<pid_t>(parse_number(p, end));
    return true;
}

struct LinuxDirent {
    unsigned long long Inode;
    long long Offset;
    unsigned short Length;
    unsigned char Type;
    char Name[1];
};

// Calls visit(pid, state) for every process; false when /proc cannot be read.
template <typename Visit>
bool each_process(Visit visit) {
    int fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(8) char buffer[4096];
    for (;;) {
        long length = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (length <= 0) break;
        for (long at = 0; at < length;) {
            const LinuxDirent* entry = reinterpret_cast<const LinuxDirent*>(buffer + at);
            at += entry->Length;
            const char* name = entry->Name;
            if (*name < '1' || *name > '9') continue;
            const char* end = name + strlen(name);
            long pid = parse_number(name, end);
            if (name != end) continue;
            ProcessState state;
            if (read_process(static_cast<pid_t>(pid), &state) && !visit(static_cast<pid_t>(pid), state)) {
                close(fd);
                return true;
            }
        }
    }
    close(fd);
    return true;
}

// The group still holds a process that is not a zombie. A zombie is gone but
// for its parent, which need not be the menu: a grandchild's is whoever
// inherited it.
bool group_alive(pid_t group) {
    bool alive = false;
    const bool listed = each_process([&](pid_t, const ProcessState& state) {
        if (state.Group == group && state.State != 'Z') alive = true;
        return !alive;
    });
    if (listed) return alive;
    return kill(-group, 0) == 0 || errno == EPERM;
}

// The kernel discards a stop from the keyboard's signals in an orphaned group:
// one where no member has a parent in the same session but in another group,
// so no shell is there to continue it. That is the case when the menu is the
// session's own program.
bool own_group_orphaned() {
    const pid_t group = getpgrp(), session = getsid(0);
    bool orphaned = true;
    each_process([&](pid_t, const ProcessState& state) {
        if (state.Group != group) return true;
        ProcessState parent;
        if (read_process(state.Parent, &parent) && parent.Session == session && parent.Group != group)
            orphaned = false;
        return orphaned;
    });
    return orphaned;
}

// ----- the terminal's foreground group -------------------------------------

// pid is the menu or one of the programs it started, however deep.
bool descends_from_menu(pid_t pid) {
    const pid_t menu = getpid();
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == menu) return true;
        ProcessState state;
        if (!read_process(pid, &state)) return false;
        pid = state.Parent;
    }
    return false;
}

// Someone else has the terminal: the shell took it when the menu stopped and
// has not given it back, so the menu was continued in the background (bg, or a
// continue sent from elsewhere), or the shell gave it to another of its jobs.
// The terminal stays the menu's while its foreground group is the menu's, the
// child's, a group of the child's own programs (the jobs of a shell the menu
// started), or a group that has ended; and on a terminal without job control
// (tcgetpgrp fails).
bool terminal_taken() {
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    if (foreground <= 0 || foreground == getpgrp()) return false;
    if (child_group > 0 && foreground == static_cast<pid_t>(child_group)) return false;
    bool ours = false, others = false;
    const bool listed = each_process([&](pid_t pid, const ProcessState& state) {
        if (state.Group != foreground) return true;
        if (descends_from_menu(pid)) ours = true;
        else others = true;
        return !ours;
    });
    return listed ? others && !ours : true;
}

void collect_child_nowait() {
    const pid_t child = static_cast<pid_t>(running_child);
    if (child > 0 && !child_reaped && waitpid(child, nullptr, WNOHANG) != 0) child_reaped = 1;
}

// The running child's group (or the child alone, without job control) gets a
// hangup or a termination as the menu did (any other fatal signal as a
// termination) and a continue, in case it is stopped; two seconds to end, then a
// kill; and the menu waits until it is gone, so that nothing of it is left on the
// terminal when the terminal is given back.
void end_child(int number) {
    const pid_t child = static_cast<pid_t>(running_child);
    if (child <= 0) return;
    const pid_t group = static_cast<pid_t>(child_group);
    const int ending = number == SIGHUP ? SIGHUP : SIGTERM;
    auto gone = [&]() {
        collect_child_nowait();
        return group > 0 ? !group_alive(group) : child_reaped != 0;
    };
    if (group > 0) {
        killpg(group, ending);
        killpg(group, SIGCONT);
    } else {
        kill(child, ending);
    }
    for (int step = 0; step < GraceSteps; ++step) {
        if (gone()) return;
        pause_briefly();
    }
    if (group > 0) killpg(group, SIGKILL);
    else kill(child, SIGKILL);
    for (int step = 0; step < KillSteps && !gone(); ++step) pause_briefly();
}

// ----- the signals whose default action ends the process ------------------

// Each of them, sent to the menu, gives the terminal back first and then ends it
// as that signal would have (a shell sees 128 + its number). SIGKILL cannot be
// caught; SIGXFSZ is ignored instead (see signals_install).
const int EndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Calls visit(number) for every one of them, the real-time signals included.
template <typename Visit>
void for_each_ending_signal(Visit visit) {
    for (int number : EndingSignals) visit(number);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) visit(number);
#endif
}

// What a child gets back at its default action: every ending signal (the menu
// handles them, or found them ignored), SIGXFSZ that the menu ignores, the
// keyboard's, which it ignores while the child runs, the stops and the resize,
// which it handles, and the two whose default is to be ignored, which the menu
// may have been started with ignored: every signal that can be caught
// (child_defaults, in the record).
void list_child_defaults() {
    child_default_count = 0;
    auto add = [](int number) {
        if (child_default_count < static_cast<int>(sizeof child_defaults / sizeof child_defaults[0]))
            child_defaults[child_default_count++] = number;
    };
    for_each_ending_signal(add);
    const int others[] = {SIGXFSZ, SIGWINCH, SIGTSTP, SIGCONT, SIGTTOU, SIGTTIN, SIGCHLD, SIGURG};
    for (int number : others) add(number);
}

// ----- handlers -------------------------------------------------------------

// Ends the children, takes the terminal back and restores it with
// async-signal-safe calls (unless the shell has it), then lets the signal take
// its ordinary course.
void fatal_signal(int number) {
    end_child(number);
    if (!terminal_taken()) {  // a menu in the background leaves the shell's terminal alone
        if (child_foreground) hand_terminal_to(getpgrp());
        tty_give_back_from_signal(true);
    }
    signal(number, SIG_DFL);
    raise(number);
}

void resize_signal(int) {
    int saved_errno = errno;
    tty_note_resize();
    tty_wake();
    errno = saved_errno;
}

// Stops the menu as the default action of number (SIGTSTP, SIGTTOU) would, and
// returns once it continues, or at once when the kernel discards the stop (an
// orphaned group).
void stop_self(int number) {
    struct sigaction ours, fallback;
    memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, &ours);
    sigset_t only, old;
    sigemptyset(&only);
    sigaddset(&only, number);
    raise(number);
    sigprocmask(SIG_UNBLOCK, &only, &old);  // inside its own handler the signal is blocked
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(number, &ours, nullptr);
}

// A background job that touches its terminal is stopped until the shell's fg
// makes it the foreground again; the menu does the same before it takes the
// terminal, rather than take it from the shell (whose next read would fail and
// end the user's session). It stops as a job's terminal output stops it, and
// looks again at each continue. In an orphaned group, whose stops the kernel
// discards, it looks again every 100 ms instead.
}  // namespace

void wait_for_terminal() {
    while (terminal_taken()) {
        if (own_group_orphaned()) {
            for (int step = 0; step < 10; ++step) pause_briefly();
        } else {
            stop_self(SIGTTOU);
        }
    }
}

namespace {

// A suspend. While a child runs in the foreground the child's group is
// suspended and the wait does the rest; otherwise the menu gives the terminal
// back (unless the shell already has it), stops, and the wait takes the
// terminal again when it continues.
void suspend_signal(int) {
    int saved_errno = errno;
    if (running_child > 0) {
        if (child_foreground) killpg(child_group, SIGTSTP);
    } else {
        if (!terminal_taken()) tty_give_back_from_signal(false);
        stop_self(SIGTSTP);
        tty_note_continue();
        tty_wake();
    }
    errno = saved_errno;
}

// A continue, whatever stopped the menu. While it waits for a child, the child's
// group gets a continue of its own here, and the terminal when the shell gave
// it to the menu (fg); continued in the background, the menu stops again first;
// a terminal that is still the child's, or one of its jobs', stays where it is.
// Otherwise the wait takes the terminal again.
void continue_signal(int) {
    int saved_errno = errno;
    tty_note_continue();
    if (waiting_for_child && child_foreground) {
        wait_for_terminal();
        if (tcgetpgrp(STDIN_FILENO) == getpgrp()) hand_terminal_to(static_cast<pid_t>(child_group));
        killpg(child_group, SIGCONT);
    }
    tty_wake();
    errno = saved_errno;
}

void install(int number, void (*handler)(int), int flags, const sigset_t* blocked = nullptr) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    if (blocked != nullptr) action.sa_mask = *blocked;
    else sigemptyset(&action.sa_mask);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

// The child's own group was stopped (Ctrl-Z reached it, or a stop signal): the
// menu keeps the child's modes, gives the terminal back and stops as a job of
// the shell would. Once continued with the terminal its own again (fg; after a
// bg it stops again), or at once where no shell could continue it, the child's
// group gets the terminal, its modes and a continue. A stop that comes while
// the shell has the terminal leaves the terminal and its modes alone.
void child_stopped(pid_t group, const ChildHooks& hooks) {
    struct termios child_modes;
    const bool had_terminal = tcgetpgrp(STDIN_FILENO) == group;
    const bool have_modes = had_terminal && get_terminal_modes(STDIN_FILENO, &child_modes) == 0;
    if (had_terminal) hand_terminal_to(getpgrp());
    const bool stops = !own_group_orphaned();
    if (stops) {
        if (!terminal_taken()) tty_give_back_from_signal(false);
        stop_self(SIGTSTP);
    }
    wait_for_terminal();
    // The screen buffer the child had, drawn as it started on, in the modes
    // it had: nothing typed after the continue meets the menu's raw mode.
    if (stops && hooks.ChildScreenAgain != nullptr) hooks.ChildScreenAgain();
    if (have_modes) {
        struct sigaction ignore, old;
        memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGTTOU, &ignore, &old);
        set_terminal_modes(STDIN_FILENO, TCSADRAIN, &child_modes);
        sigaction(SIGTTOU, &old, nullptr);
    }
    tty_take_continue();  // the child's continue, not a take of the terminal
    hand_terminal_to(group);
    killpg(group, SIGCONT);
}

enum class ChildGroup { Shared, Own, Foreground };

// Foreground: standard input is the menu's controlling terminal and the menu's
// group is in its foreground, so children run as jobs. Own: the menu has no
// controlling terminal, so no keyboard signal and no terminal access check can
// involve a group of the child's own. Shared otherwise.
ChildGroup child_group_kind() {
    if (isatty(STDIN_FILENO)) {
        const pid_t foreground = tcgetpgrp(STDIN_FILENO);
        if (foreground > 0 && foreground == getpgrp()) return ChildGroup::Foreground;
    }
    int controlling = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controlling >= 0) {
        close(controlling);
        return ChildGroup::Shared;
    }
    return errno == ENXIO ? ChildGroup::Own : ChildGroup::Shared;
}

}  // namespace

void signals_install() {
    tty_open_wake_pipe();
    list_child_defaults();
    // While one of them is handled the others wait, so that two signals never
    // end the children and restore the terminal at once.
    sigset_t others;
    sigemptyset(&others);
    for_each_ending_signal([&](int number) { sigaddset(&others, number); });
    for_each_ending_signal([&](int number) { install(number, fatal_signal, 0, &others); });
    // A write beyond the file size limit fails with EFBIG instead, which the
    // file services report as a full disk.
    install(SIGXFSZ, SIG_IGN, 0);
    // Started with SIGCHLD ignored, the menu could not collect its children's status.
    install(SIGCHLD, SIG_DFL, 0);
    install(SIGWINCH, resize_signal, SA_RESTART);
    // Before the screen comes up, so that no library installs a suspend of its own.
    install(SIGTSTP, suspend_signal, SA_RESTART);
    install(SIGCONT, continue_signal, 0);
}

int run_child(const char* program, char* const* argv, const char* directory, const ChildHooks& hooks) {
    const ChildGroup kind = child_group_kind();
    const bool job = kind == ChildGroup::Foreground;
    if (hooks.BeforeChild != nullptr) hooks.BeforeChild();
    KeyboardSignals keyboard;
    ignore_keyboard_signals(&keyboard);
    ChildLaunch launch;
    launch.Program = program;
    launch.Arguments = argv;
    launch.Directory = directory;
    launch.OwnGroup = kind != ChildGroup::Shared;
    launch.Foreground = job;
    launch.DefaultSignals = child_defaults;
    launch.DefaultSignalCount = child_default_count;
    // What the signal handlers need to know of the child, set before any of them can run.
    launch.Started = [](pid_t child, const ChildLaunch& started) {
        if (started.OwnGroup) child_group = child;
        if (started.Foreground) child_foreground = 1;
        child_reaped = 0;
        running_child = child;
    };
    pid_t child = -1;
    const int failure = start_child(launch, &child);
    if (child > 0) {
        for (;;) {
            int status;
            waiting_for_child = 1;
            pid_t r = wait_for_child(child, &status, job ? WUNTRACED : 0);
            waiting_for_child = 0;
            if (r < 0 || !WIFSTOPPED(status)) break;
            // A child that touched the terminal while the menu or the shell had
            // it (after the menu itself was stopped and continued) only needs it
            // back, once the menu is in the foreground again.
            if (WSTOPSIG(status) == SIGTTIN || WSTOPSIG(status) == SIGTTOU) {
                wait_for_terminal();
                hand_terminal_to(child);
                killpg(child, SIGCONT);
            } else {
                child_stopped(child, hooks);
            }
        }
        // The terminal is still the ended child's group's, or the shell's when
        // the menu was continued in the background meanwhile.
        if (job) wait_for_terminal();
        sigset_t all, old_mask;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old_mask);
        running_child = 0;
        child_group = 0;
        child_foreground = 0;
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        if (job) hand_terminal_to(getpgrp());
    }
    restore_keyboard_signals(keyboard);
    tty_take_continue();  // taking the terminal back after the child covers it
    // The child's group had the terminal, and a resize while it ran reached it,
    // not the menu: taking the terminal back measures it again.
    if (hooks.AfterChild != nullptr) hooks.AfterChild();
    return failure;
}
