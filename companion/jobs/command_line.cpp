// Parsing the companion's command tail.
#include "companion/jobs/command_line.h"

#include "core/pc_keys.h"

namespace {

enum : int16_t { MaxWords = 2 };

struct Span {
    const uint8_t* Bytes;
    int16_t Length;
};

uint8_t lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

bool equals(const Span& span, const char* word) {
    int16_t i = 0;
    for (; word[i] != 0; ++i) {
        if (i >= span.Length || lower(span.Bytes[i]) != static_cast<uint8_t>(word[i])) return false;
    }
    return i == span.Length;
}

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

TalvernCall refused(const char* why) { return TalvernCall{JobNone, false, 0, 0, why}; }

}  // namespace

int16_t parse_bounded_number(const uint8_t* text, int16_t length, int16_t low, int16_t high) {
    if (length <= 0) return -1;
    int32_t value = 0;
    for (int16_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
        if (value > high) return -1;  // also keeps a long row of digits from overflowing
    }
    return value >= low ? static_cast<int16_t>(value) : -1;
}

bool is_edit_key(int16_t scan_code) {
    return scan_code == ScanF1 || scan_code == ScanF2 || scan_code == ScanF3 || scan_code == ScanF4;
}

TalvernCall parse_talvern_tail(const uint8_t* tail, int16_t length) {
    TalvernCall call = {JobNone, false, 0, 0, nullptr};
    Span words[MaxWords];
    int16_t word_count = 0;
    bool extra_word = false;
    int16_t at = 0;
    while (at < length) {
        if (is_blank(tail[at])) {
            ++at;
            continue;
        }
        int16_t end = at;
        while (end < length && !is_blank(tail[end])) ++end;
        Span token = {tail + at, static_cast<int16_t>(end - at)};
        at = end;
        // The word before the first "/", then the switches after each "/".
        int16_t slash = 0;
        while (slash < token.Length && token.Bytes[slash] != '/') ++slash;
        if (slash > 0) {
            if (word_count < MaxWords) words[word_count++] = Span{token.Bytes, slash};
            else extra_word = true;
        }
        while (slash < token.Length) {
            int16_t next = static_cast<int16_t>(slash + 1);
            while (next < token.Length && token.Bytes[next] != '/') ++next;
            Span name = {token.Bytes + slash + 1, static_cast<int16_t>(next - slash - 1)};
            slash = next;
            if (name.Length == 0) return refused("an empty switch \"/\"");
            TalvernJob job = JobNone;
            if (equals(name, "mo")) {
                call.Mono = true;
                continue;
            }
            if (equals(name, "?")) return TalvernCall{JobHelp, false, 0, 0, nullptr};
            if (equals(name, "scrsave")) job = JobScreenSaver;
            else if (equals(name, "message")) job = JobMessages;
            else if (equals(name, "writedata")) job = JobWriteData;
            else return refused("unknown switch");
            if (call.Job != JobNone && call.Job != job) return refused("more than one job given");
            call.Job = job;
        }
    }
    if (call.Job == JobNone) return refused("no job given (/scrsave, /message or /writedata)");
    if (call.Job != JobWriteData) {
        if (word_count > 0) return refused("unexpected argument");
        return call;
    }
    if (word_count != 2 || extra_word) return refused("/writedata takes a page number and a scan code");
    call.Page = parse_bounded_number(words[0].Bytes, words[0].Length, 1, 999);
    if (call.Page < 0) return refused("the page number is not 1 to 999");
    call.ScanCode = parse_bounded_number(words[1].Bytes, words[1].Length, 1, 255);
    if (call.ScanCode < 0) return refused("the scan code is not 1 to 255");
    return call;
}
