// Giving the processor back while the menu has nothing to do.
//
// The main loop polls the keyboard and the mouse without waiting and reads the
// clock once per pass. The input services report what each poll found, and the
// clock, read first thing in the next pass, waits for the next interrupt when
// the pass before found nothing: the loop keeps every pass and every second of
// the clock, but a menu doing nothing no longer keeps a processor (or, under a
// multitasker or an emulator, the host) busy.
#ifndef KESTA_PLATFORM_DOS_IDLE_H
#define KESTA_PLATFORM_DOS_IDLE_H

namespace dos {

// Called by every keyboard and mouse poll, with whether it found a key or a press.
void note_input_poll(bool found);

// Called when the clock is read: when input was polled since the last call and
// none was found, gives the processor back until the next interrupt.
void idle_if_nothing_happened();

}  // namespace dos

#endif
