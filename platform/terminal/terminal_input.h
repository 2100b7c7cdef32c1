// The terminal's input: bytes read and decoded into the PC's keyboard buffer and
// the mouse driver's press counters.
#ifndef KESTA_TERMINAL_TERMINAL_INPUT_H
#define KESTA_TERMINAL_TERMINAL_INPUT_H

#include <stdint.h>

#include "platform/terminal/key_decoder.h"

enum : int {
    KeyQueueSize = 32,
    InputBufferSize = 512,
    EscapeWaitMs = 40,  // ESC alone or ESC and a key: told apart by this pause
};

struct QueuedKey {
    uint8_t Character;
    uint8_t Scan;
};

struct TerminalInput {
    DecoderOptions Decoder;
    uint8_t Bytes[InputBufferSize];  // read and not yet decoded
    int ByteCount;
    int64_t Arrived;              // monotonic ms of the last read that brought bytes
    QueuedKey Keys[KeyQueueSize]; // decoded keys, oldest first
    int KeyCount;
    uint16_t LeftPresses, RightPresses;  // since the last int 33h function 5 call
    int16_t MouseColumn, MouseRow;       // 1-based cell of the last mouse event
    bool ButtonDown;              // a press was reported and its release not yet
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

// How long the wait may sleep before half a sequence must be settled as it
// stands: -1 when no bytes wait.
int input_settle_ms();

#endif
