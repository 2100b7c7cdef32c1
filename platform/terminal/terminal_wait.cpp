// The pass's one wait: the loop polls without waiting, as on the PC, and the
// host sleeps here, inside the time-of-day call, until there is something to do.
#include "platform/terminal/terminal_wait.h"

#include <poll.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal/job_control.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_screen.h"

int terminal_last_second = -1;

void terminal_wait_for_tick() {
    terminal_update();
    for (;;) {
        input_poll();
        if (input_waiting()) return;
        struct timeval wall;
        gettimeofday(&wall, nullptr);
        struct tm local;
        localtime_r(&wall.tv_sec, &local);
        if (terminal_last_second < 0 || local.tm_sec != terminal_last_second) return;
        int timeout = 1000 - static_cast<int>(wall.tv_usec / 1000);
        int settle = input_settle_ms();  // half a sequence: settle it when the pause is over
        if (settle >= 0 && settle < timeout) timeout = settle;
        const int wake = signals_wake_descriptor();
        struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
        int ready = poll(fds, wake >= 0 ? 2 : 1, timeout);
        if (ready > 0 && (fds[1].revents & POLLIN)) signals_drain_wake();
        if (signals_take_continue()) {
            // Whatever stopped the menu gave the terminal to someone else, who
            // may have changed its modes, its screen and its size meanwhile:
            // taking it again measures it and redraws every cell.
            terminal_resume();
            terminal_update();
        }
        if (signals_take_resize()) {
            terminal_note_resize();
            terminal_update();
        }
    }
}
