// Fuzzes the terminal's key, mouse and reply decoder (with its state: pastes
// are dropped) with any byte stream, delivered whole, a byte at a time and in
// random pieces: the events must be the same whatever the split, and every
// answer must be well formed.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/terminal/key_decoder.h"

namespace {

bool same_event(const InputEvent& a, const InputEvent& b) {
    if (a.IsMouse != b.IsMouse || a.IsReply != b.IsReply) return false;
    if (a.IsReply) return a.ReplyMarker == b.ReplyMarker && a.ReplyFinal == b.ReplyFinal;
    if (!a.IsMouse) return a.Character == b.Character && a.Scan == b.Scan;
    return a.Action == b.Action && a.Column == b.Column && a.Row == b.Row;
}

// The terminal's input buffer, as the console keeps it: bytes arrive in pieces,
// each piece is decoded as far as it goes, and a sequence still open when the
// input ends is settled as after the escape wait.
struct Feed {
    DecoderOptions Options;
    DecoderState State;
    std::vector<uint8_t> Buffer;
    size_t Start = 0;  // the first byte not decoded yet
    std::vector<InputEvent> Events;

    void decode(bool settled) {
        while (Start < Buffer.size()) {
            const int length = static_cast<int>(Buffer.size() - Start);
            // A copy of the exact length: a look past the buffered bytes is a report.
            uint8_t* bytes = new uint8_t[length];
            memcpy(bytes, Buffer.data() + Start, static_cast<size_t>(length));
            DecodeResult r = decode_stream(State, bytes, length, settled, Options);
            delete[] bytes;
            if (r.Status == DecodeStatus::NeedMore) {
                FUZZ_CHECK(!settled, "a settled buffer never waits for more");
                return;
            }
            FUZZ_CHECK(r.Consumed >= 1 && r.Consumed <= length, "an answer uses 1..length bytes");
            if (r.Status == DecodeStatus::Ok) {
                FUZZ_CHECK(!(r.Event.IsMouse && r.Event.IsReply), "an event is a key, a click or a reply");
                if (r.Event.IsReply)
                    FUZZ_CHECK(r.Event.ReplyMarker >= '<' && r.Event.ReplyMarker <= '?' &&
                                   r.Event.ReplyFinal >= 0x40 && r.Event.ReplyFinal <= 0x7E,
                               "a reply has its marker and final byte");
                if (!r.Event.IsMouse && !r.Event.IsReply)
                    FUZZ_CHECK(r.Event.Character != 0 || r.Event.Scan != 0, "never the key (0, 0)");
                Events.push_back(r.Event);
            }
            Start += static_cast<size_t>(r.Consumed);
        }
    }
    void arrive(const uint8_t* bytes, size_t count) {
        Buffer.insert(Buffer.end(), bytes, bytes + count);
        decode(false);
    }
    void finish() { decode(true); }
};

void expect_same(const Feed& a, const Feed& b, const char* what) {
    FUZZ_CHECK(a.Events.size() == b.Events.size(), what);
    for (size_t i = 0; i < a.Events.size(); ++i) FUZZ_CHECK(same_event(a.Events[i], b.Events[i]), what);
}

}  // namespace

// Input: one byte of options, one byte seeding the random split, then the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const DecoderOptions options = {(data[0] & 1) != 0, (data[0] & 2) != 0};
    uint32_t random = data[1] * 2654435761u + 1;
    const uint8_t* stream = data + 2;
    const size_t length = size - 2;

    Feed whole{options, {}, {}, 0, {}};
    whole.arrive(stream, length);
    whole.finish();

    Feed bytewise{options, {}, {}, 0, {}};
    for (size_t i = 0; i < length; ++i) bytewise.arrive(stream + i, 1);
    bytewise.finish();
    expect_same(whole, bytewise, "a byte at a time gives the same events");

    Feed pieces{options, {}, {}, 0, {}};
    for (size_t at = 0; at < length;) {
        random = random * 1103515245u + 12345u;
        size_t piece = 1 + (random >> 16) % 8;
        if (piece > length - at) piece = length - at;
        pieces.arrive(stream + at, piece);
        at += piece;
    }
    pieces.finish();
    expect_same(whole, pieces, "random pieces give the same events");

    // Pieces with pauses between some of them, as a slow link parts them: the
    // events may differ, every answer must still be well formed.
    Feed paused{options, {}, {}, 0, {}};
    for (size_t at = 0; at < length;) {
        random = random * 1103515245u + 12345u;
        size_t piece = 1 + (random >> 16) % 8;
        if (piece > length - at) piece = length - at;
        paused.arrive(stream + at, piece);
        if ((random >> 8) & 1) paused.finish();
        at += piece;
    }
    paused.finish();
    return 0;
}
