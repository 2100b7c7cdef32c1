// Terminal input bytes to PC BIOS keys and mouse events: a pure decoder over a look-ahead buffer.
#ifndef KESTA_TERMINAL_KEY_DECODER_H
#define KESTA_TERMINAL_KEY_DECODER_H

#include <stdint.h>

// What the terminal's keys send where the decoder cannot tell by itself.
struct DecoderOptions {
    bool BackspaceIsCtrlH;  // terminfo kbs is ^H: byte 08h is Backspace, not Ctrl-H
    bool Utf8Input;         // bytes 80h and above are UTF-8 (else they are dropped)
};

enum class DecodeStatus : uint8_t {
    Ok,        // Event holds one key, mouse event or terminal reply; Consumed bytes were used
    NeedMore,  // the bytes begin a sequence that is not complete yet; nothing used
    Reject,    // Consumed bytes form nothing the PC knows and are dropped
};

enum class MouseAction : uint8_t {
    LeftPress,
    RightPress,
    MiddlePress,  // no command, but its release is still to come
    Release,      // of any button
    Other,        // motion or the wheel
};

struct InputEvent {
    bool IsMouse;
    bool IsReply;        // a terminal's answer "ESC [ marker ... final", no key and no mouse
    uint8_t ReplyFinal;  // reply only: its final byte ('c' for device attributes)
    uint8_t ReplyMarker; // reply only: the private marker after "ESC [" ('?', '>' or '=')
    uint8_t Character;   // key: character code as int 16h returns it in AL
    uint8_t Scan;        // key: scan code as int 16h returns it in AH
    MouseAction Action;  // mouse only
    int16_t Column;      // mouse only: terminal cell, 1-based
    int16_t Row;
};

struct DecodeResult {
    DecodeStatus Status;
    int Consumed;
    InputEvent Event;
};

// Decodes the first event of bytes[0..length). When no_more_coming is set (the
// escape wait ran out), a sequence that is still incomplete is settled instead of
// answering NeedMore: a lone ESC is the Escape key, ESC and one byte are Alt and
// that key, anything longer is dropped. ESC and a whole key sequence is Alt and
// that key. Never yields the key (0, 0).
DecodeResult decode_input(const uint8_t* bytes, int length, bool no_more_coming,
                          const DecoderOptions& options);

// What the decoder carries from one event to the next, for decode_stream.
enum : int { TakenSequenceMax = 32 };
struct DecoderState {
    // The start of a sequence that the escape wait settled and gave out as it
    // stood (a lone ESC as Escape, ESC [ as Alt-[, a cut sequence dropped). A
    // slow link can deliver the rest later: when it completes a known
    // sequence, that key is read, never its letters. The caller empties this
    // after a long quiet.
    uint8_t Taken[TakenSequenceMax];
    int TakenLength;
    // Between a paste's "ESC [ 200 ~" and "ESC [ 201 ~" every byte is dropped:
    // pasted text is no keys. PasteEndMatched counts the end marker's bytes
    // seen so far, so the marker may be split anywhere. The caller ends a
    // paste whose end marker never comes.
    bool InPaste;
    uint8_t PasteEndMatched;
};

// decode_input over a stream: the same events, with the state above. A paste
// is dropped whole, in Reject answers; the rest of a sequence whose start was
// already settled is that sequence's key (or dropped with it when it names
// none); a piece of it that comes alone and is settled again is dropped too.
DecodeResult decode_stream(DecoderState& state, const uint8_t* bytes, int length, bool no_more_coming,
                           const DecoderOptions& options);

#endif
