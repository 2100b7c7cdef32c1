// Giving the processor back while the menu has nothing to do.
//
// The main loop polls the keyboard and the mouse without waiting and ends each
// pass with end_pass, which idles here until the next interrupt unless a key
// waits in the BIOS buffer: the loop keeps every pass and every second of the
// clock (the timer ticks 18.2 times a second), but a menu doing nothing no
// longer keeps a processor (or, under a multitasker or an emulator, the host)
// busy.
#ifndef KESTA_PLATFORM_DOS_IDLE_H
#define KESTA_PLATFORM_DOS_IDLE_H

namespace dos {

// Unless a key waits: the DOS idle interrupt, then the rest of the time slice
// given up, or the processor halted until the next interrupt.
void idle_until_interrupt();

}  // namespace dos

#endif
