// The terminal's input: read without waiting, decoded into keys and presses.
#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <stdlib.h>
#include <string.h>

#include "platform/terminal/tty.h"

namespace {

// The input's part of the record (terminal.h).
TerminalInput& input = terminal.Input;

const char DeviceAttributesRequest[] = "\033[c";
const int FenceWaitMs = 1000;  // a terminal that has not answered by then never will

int escape_wait() {
    if (!input.EscapeWaitChosen) {
        input.EscapeWaitMs = escape_wait_ms(getenv("ESCDELAY"), getenv("SSH_CONNECTION") != nullptr);
        input.EscapeWaitChosen = true;
    }
    return input.EscapeWaitMs;
}

void push_key(uint8_t character, uint8_t scan) {
    input.PressLast = false;
    if (input.KeyCount >= KeyQueueSize) return;
    input.Keys[input.KeyCount++] = QueuedKey{character, scan};
}

void take_mouse(const InputEvent& event) {
    // The pointer lives on the 80 x 25 screen, which sits at the terminal's origin
    // cell: events beyond it are not the PC's.
    const int column = event.Column - terminal.Screen.OriginColumn, row = event.Row - terminal.Screen.OriginRow;
    if (terminal.Screen.TooSmall || column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    input.MouseColumn = static_cast<int16_t>(column);
    input.MouseRow = static_cast<int16_t>(row);
    if (event.Action == MouseAction::LeftPress && input.LeftPresses < 0x7FFF) ++input.LeftPresses;
    if (event.Action == MouseAction::Release) input.ButtonDown = false;
    if (event.Action == MouseAction::LeftPress || event.Action == MouseAction::RightPress ||
        event.Action == MouseAction::MiddlePress)
        input.ButtonDown = true;
    if (event.Action == MouseAction::RightPress && input.RightPresses < 0x7FFF) ++input.RightPresses;
    if (event.Action == MouseAction::LeftPress || event.Action == MouseAction::RightPress) {
        input.PressLast = true;
        input.PressAt = monotonic_ms();
    }
}

// Decodes the bytes read so far into keys and presses. While fencing, mouse
// reports are dropped and decoding stops after the answer to the fence's
// request, which it reports; other replies of the terminal are never keys.
bool decode_bytes(bool fencing) {
    const bool settled = monotonic_ms() - input.Arrived >= escape_wait();
    bool answered = false;
    while (!answered && input.ByteCount > 0 && (fencing || input.KeyCount < KeyQueueSize)) {
        DecodeResult r = decode_stream(input.State, input.Bytes, input.ByteCount, settled, input.Decoder);
        if (r.Status == DecodeStatus::NeedMore) break;
        if (r.Status == DecodeStatus::Ok) {
            if (r.Event.IsReply) {
                answered = fencing && r.Event.ReplyMarker == '?' && r.Event.ReplyFinal == 'c';
            } else if (r.Event.IsMouse) {
                if (terminal.Screen.HasMouse && !fencing) take_mouse(r.Event);
                if (fencing && r.Event.Action == MouseAction::Release) input.ButtonDown = false;
            } else {
                push_key(r.Event.Character, r.Event.Scan);
            }
        }
        memmove(input.Bytes, input.Bytes + r.Consumed, static_cast<size_t>(input.ByteCount - r.Consumed));
        input.ByteCount -= r.Consumed;
    }
    return answered;
}

// One byte from the terminal into the buffer, waiting at most timeout ms:
// false when none came.
bool read_byte(int timeout) {
    const TtyRead read = tty_read_byte(input.Bytes + input.ByteCount, timeout);
    if (read == TtyRead::Interrupted) return true;  // the caller looks again
    if (read == TtyRead::Nothing) return false;
    ++input.ByteCount;
    // After a long quiet, a sequence settled before it has no rest to come,
    // and a paste whose end marker never came is over.
    const int64_t now = monotonic_ms();
    if (now - input.Arrived > escape_wait() + LateSequenceMs) input.State.TakenLength = 0;
    if (now - input.Arrived >= PasteQuietMs) {
        input.State.InPaste = false;
        input.State.PasteEndMatched = 0;
    }
    input.Arrived = now;
    return true;
}

}  // namespace

bool input_waiting() { return input.KeyCount > 0 || input.LeftPresses > 0 || input.RightPresses > 0; }

// Reads the terminal a byte at a time, and only until one key or click has come:
// like the PC's keyboard buffer, whatever the user typed ahead stays with the
// terminal, so a program the menu starts next receives it instead of the menu.
void input_poll() {
    decode_bytes(false);
    while (!input_waiting() && input.ByteCount < InputBufferSize) {
        if (!read_byte(0)) break;
        decode_bytes(false);
    }
}

// A click is taken whole: while a button is down its release is still to come,
// and may be on its way when a child starts, which would read it as typing. The
// terminal answers requests in order, so once it has answered one sent after
// reporting was switched off, every report it will ever send has arrived; up to
// that answer the reports are dropped and keys are kept for the menu. Bytes
// after the answer stay for the child. With no button down and no held
// clicks nothing is asked, so that keys typed ahead reach the child.
static bool fence() {
    if (!terminal.Screen.HasMouse || !(input.ButtonDown || input.ReportsMayWait)) return true;
    tty_write(DeviceAttributesRequest, sizeof DeviceAttributesRequest - 1);
    const int64_t deadline = monotonic_ms() + FenceWaitMs;
    for (;;) {
        if (decode_bytes(true)) return true;
        if (input.ByteCount >= InputBufferSize) input.ByteCount = 0;  // no terminal sends this: drop it
        int left = static_cast<int>(deadline - monotonic_ms());
        if (left <= 0) return false;
        int settle = input_settle_ms();
        read_byte(settle >= 0 && settle < left ? settle : left);
    }
}

// What the decoder kept of a sequence or a paste is forgotten after the fence:
// the child reads what follows.
bool input_fence() {
    const bool answered = fence();
    input.ReportsMayWait = false;
    input.State = DecoderState{};
    return answered;
}

void input_hold_clicks() {
    if (!terminal.Screen.HasMouse || !input.PressLast) return;
    input.PressLast = false;
    const int64_t until = input.PressAt + DoubleClickMs;
    if (monotonic_ms() >= until) return;
    input.ReportsMayWait = true;
    // Nothing is read meanwhile: the fence reads it all, reports dropped.
    for (int64_t left = until - monotonic_ms(); left > 0; left = until - monotonic_ms())
        poll(nullptr, 0, static_cast<int>(left));
}

int escape_wait_ms(const char* escdelay, bool remote) {
    const int fallback = remote ? RemoteEscapeWaitMs : LocalEscapeWaitMs;
    if (escdelay == nullptr || *escdelay == 0) return fallback;
    long value = 0;
    for (const char* p = escdelay; *p; ++p) {
        if (*p < '0' || *p > '9') return fallback;
        value = value * 10 + (*p - '0');
        if (value > MaxEscapeWaitMs) return MaxEscapeWaitMs;
    }
    return static_cast<int>(value);
}

uint16_t input_pop_key() {
    if (input.KeyCount == 0) input_poll();
    if (input.KeyCount == 0) return 0;
    QueuedKey key = input.Keys[0];
    for (int i = 1; i < input.KeyCount; ++i) input.Keys[i - 1] = input.Keys[i];
    --input.KeyCount;
    return static_cast<uint16_t>(key.Character | (key.Scan << 8));
}

int input_settle_ms() {
    if (input.ByteCount == 0) return -1;
    int settle = static_cast<int>(input.Arrived + escape_wait() - monotonic_ms());
    return settle < 0 ? 0 : settle;
}
