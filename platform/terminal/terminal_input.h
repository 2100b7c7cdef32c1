// The terminal's input: bytes read and decoded into the PC's keyboard buffer and
// the mouse driver's press counters.
#ifndef KESTA_TERMINAL_TERMINAL_INPUT_H
#define KESTA_TERMINAL_TERMINAL_INPUT_H

#include <stdint.h>

#include "platform/terminal/key_decoder.h"

enum : int {
    KeyQueueSize = 32,
    InputBufferSize = 512,
    // ESC alone or ESC and a key are told apart by a pause of this length.
    // ESCDELAY (milliseconds, as for curses programs) sets it; without it a
    // terminal on this machine waits LocalEscapeWaitMs, where a key's bytes come
    // in one write, and one behind ssh (SSH_CONNECTION set) RemoteEscapeWaitMs,
    // where a loaded link can part them. A lone Escape is no command of the
    // menu, so the long wait costs it nothing; in the companion Escape leaves a
    // screen that much later.
    LocalEscapeWaitMs = 40,
    RemoteEscapeWaitMs = 1000,
    MaxEscapeWaitMs = 10000,
    // The rest of a sequence whose start the wait settled is still read as its
    // key when it comes within this much of the wait's end.
    LateSequenceMs = 1000,
    // A paste whose end marker does not come ends after this long a quiet.
    PasteQuietMs = 2000,
    // A second press this soon after the press that started a program is the
    // rest of a double click: it is held back from the program.
    DoubleClickMs = 300,
};

struct QueuedKey {
    uint8_t Character;
    uint8_t Scan;
};

struct TerminalInput {
    DecoderOptions Decoder;
    DecoderState State;
    int EscapeWaitMs;             // chosen at the first read (escape_wait_ms)
    bool EscapeWaitChosen;
    uint8_t Bytes[InputBufferSize];  // read and not yet decoded
    int ByteCount;
    int64_t Arrived;              // monotonic ms of the last read that brought bytes
    QueuedKey Keys[KeyQueueSize]; // decoded keys, oldest first
    int KeyCount;
    uint16_t LeftPresses, RightPresses;  // since the last int 33h function 5 call
    int16_t MouseColumn, MouseRow;       // 1-based cell of the last mouse event
    bool ButtonDown;              // a press was reported and its release not yet
    bool PressLast;               // the last key or press taken was a press...
    int64_t PressAt;              // ...that came at this monotonic ms
    bool ReportsMayWait;          // held clicks wait to be dropped by the fence
};

extern TerminalInput input;

// Monotonic milliseconds.
int64_t monotonic_ms();

// Reads what the terminal sent, without waiting, until one key or click waits.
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
