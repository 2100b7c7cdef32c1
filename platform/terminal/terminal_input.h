// The terminal's input: bytes read and decoded into the PC's keyboard buffer and
// the mouse driver's press counters.
#ifndef KESTA_TERMINAL_TERMINAL_INPUT_H
#define KESTA_TERMINAL_TERMINAL_INPUT_H

#include <stdint.h>

#include "platform/terminal/terminal.h"


// Reads what the terminal sent, without waiting, until one key or click waits.
// The console brings the screen (and raw mode) up before the first read.
void input_poll();

// A key or a click is waiting.
bool input_waiting();

// The oldest key of the queue, removed; 0 when there is none.
uint16_t input_pop_key();

// After mouse reporting was switched off, when a button is down: asks the
// terminal for its attributes and reads up to the answer, dropping the mouse
// reports on the way and keeping the keys. False when the terminal did not
// answer in time.
bool input_fence();

// Before a program starts, when the last thing the menu took was a press less
// than DoubleClickMs ago: waits until that much has passed, with mouse
// reporting still on, so that the second click of a double click arrives
// now and the fence drops it, instead of reaching the program. A program
// started by a key starts at once.
void input_hold_clicks();

// The escape wait for ESCDELAY's value (null when unset) and whether the
// terminal is remote: ESCDELAY when it is a number of milliseconds (at most
// MaxEscapeWaitMs), else the default of the place.
int escape_wait_ms(const char* escdelay, bool remote);

// How long the wait may sleep before half a sequence must be settled as it
// stands: -1 when no bytes wait.
int input_settle_ms();

#endif
