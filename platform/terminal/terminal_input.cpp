// The terminal's input: read without waiting, decoded into keys and presses.
#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <stdlib.h>
#include <string.h>

#include "platform/terminal/tty.h"

namespace {

const char DeviceAttributesRequest[] = "\033[c";
const int FenceWaitMs = 1000;  // a terminal that has not answered by then never will

int escape_wait() {
    if (!terminal.Input.EscapeWaitChosen) {
        terminal.Input.EscapeWaitMs = escape_wait_ms(getenv("ESCDELAY"), getenv("SSH_CONNECTION") != nullptr);
        terminal.Input.EscapeWaitChosen = true;
    }
    return terminal.Input.EscapeWaitMs;
}

void push_key(uint8_t character, uint8_t scan) {
    terminal.Input.PressLast = false;
    if (terminal.Input.KeyCount >= KeyQueueSize) return;
    terminal.Input.Keys[terminal.Input.KeyCount++] = QueuedKey{character, scan};
}

void take_mouse(const InputEvent& event) {
    // The pointer lives on the 80 x 25 screen, which sits at the terminal's origin
    // cell: events beyond it are not the PC's.
    const int column = event.Column - terminal.Screen.OriginColumn, row = event.Row - terminal.Screen.OriginRow;
    if (terminal.Screen.TooSmall || column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    terminal.Input.MouseColumn = static_cast<int16_t>(column);
    terminal.Input.MouseRow = static_cast<int16_t>(row);
    if (event.Action == MouseAction::LeftPress && terminal.Input.LeftPresses < 0x7FFF) ++terminal.Input.LeftPresses;
    if (event.Action == MouseAction::Release) terminal.Input.ButtonDown = false;
    if (event.Action == MouseAction::LeftPress || event.Action == MouseAction::RightPress ||
        event.Action == MouseAction::MiddlePress)
        terminal.Input.ButtonDown = true;
    if (event.Action == MouseAction::RightPress && terminal.Input.RightPresses < 0x7FFF) ++terminal.Input.RightPresses;
    if (event.Action == MouseAction::LeftPress || event.Action == MouseAction::RightPress) {
        terminal.Input.PressLast = true;
        terminal.Input.PressAt = monotonic_ms();
    }
}

// Decodes the bytes read so far into keys and presses. While fencing, mouse
// reports are dropped and decoding stops after the answer to the fence's
// request, which it reports; other replies of the terminal are never keys.
bool decode_bytes(bool fencing) {
    const bool settled = monotonic_ms() - terminal.Input.Arrived >= escape_wait();
    bool answered = false;
    while (!answered && terminal.Input.ByteCount > 0 && (fencing || terminal.Input.KeyCount < KeyQueueSize)) {
        DecodeResult r = decode_stream(terminal.Input.State, terminal.Input.Bytes, terminal.Input.ByteCount, settled, terminal.Input.Decoder);
        if (r.Status == DecodeStatus::NeedMore) break;
        if (r.Status == DecodeStatus::Ok) {
            if (r.Event.IsReply) {
                answered = fencing && r.Event.ReplyMarker == '?' && r.Event.ReplyFinal == 'c';
            } else if (r.Event.IsMouse) {
                if (terminal.Screen.HasMouse && !fencing) take_mouse(r.Event);
                if (fencing && r.Event.Action == MouseAction::Release) terminal.Input.ButtonDown = false;
            } else {
                push_key(r.Event.Character, r.Event.Scan);
            }
        }
        memmove(terminal.Input.Bytes, terminal.Input.Bytes + r.Consumed, static_cast<size_t>(terminal.Input.ByteCount - r.Consumed));
        terminal.Input.ByteCount -= r.Consumed;
    }
    return answered;
}

// One byte from the terminal into the buffer, waiting at most timeout ms:
// false when none came.
bool read_byte(int timeout) {
    const TtyRead read = tty_read_byte(terminal.Input.Bytes + terminal.Input.ByteCount, timeout);
    if (read == TtyRead::Interrupted) return true;  // the caller looks again
    if (read == TtyRead::Nothing) return false;
    ++terminal.Input.ByteCount;
    // After a long quiet, a sequence settled before it has no rest to come,
    // and a paste whose end marker never came is over.
    const int64_t now = monotonic_ms();
    if (now - terminal.Input.Arrived > escape_wait() + LateSequenceMs) terminal.Input.State.TakenLength = 0;
    if (now - terminal.Input.Arrived >= PasteQuietMs) {
        terminal.Input.State.InPaste = false;
        terminal.Input.State.PasteEndMatched = 0;
    }
    terminal.Input.Arrived = now;
    return true;
}

}  // namespace

bool input_waiting() { return terminal.Input.KeyCount > 0 || terminal.Input.LeftPresses > 0 || terminal.Input.RightPresses > 0; }

// Reads the terminal a byte at a time, and only until one key or click has come:
// like the PC's keyboard buffer, whatever the user typed ahead stays with the
// terminal, so a program the menu starts next receives it instead of the menu.
void input_poll() {
    decode_bytes(false);
    while (!input_waiting() && terminal.Input.ByteCount < InputBufferSize) {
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
    if (!terminal.Screen.HasMouse || !(terminal.Input.ButtonDown || terminal.Input.ReportsMayWait)) return true;
    tty_write(DeviceAttributesRequest, sizeof DeviceAttributesRequest - 1);
    const int64_t deadline = monotonic_ms() + FenceWaitMs;
    for (;;) {
        if (decode_bytes(true)) return true;
        if (terminal.Input.ByteCount >= InputBufferSize) terminal.Input.ByteCount = 0;  // no terminal sends this: drop it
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
    terminal.Input.ReportsMayWait = false;
    terminal.Input.State = DecoderState{};
    return answered;
}

void input_hold_clicks() {
    if (!terminal.Screen.HasMouse || !terminal.Input.PressLast) return;
    terminal.Input.PressLast = false;
    const int64_t until = terminal.Input.PressAt + DoubleClickMs;
    if (monotonic_ms() >= until) return;
    terminal.Input.ReportsMayWait = true;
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
    if (terminal.Input.KeyCount == 0) input_poll();
    if (terminal.Input.KeyCount == 0) return 0;
    QueuedKey key = terminal.Input.Keys[0];
    for (int i = 1; i < terminal.Input.KeyCount; ++i) terminal.Input.Keys[i - 1] = terminal.Input.Keys[i];
    --terminal.Input.KeyCount;
    return static_cast<uint16_t>(key.Character | (key.Scan << 8));
}

int input_settle_ms() {
    if (terminal.Input.ByteCount == 0) return -1;
    int settle = static_cast<int>(terminal.Input.Arrived + escape_wait() - monotonic_ms());
    return settle < 0 ? 0 : settle;
}
