// Terminal input bytes to PC BIOS keys, mouse events and terminal replies.
//
// One parser serves every terminal family: the key forms of xterm, rxvt-unicode,
// the Linux console, GNU screen and tmux, and the VT220 are a handful of shapes
// (CSI n ~ with xterm's ";m" or rxvt's "$ ^ @" modifiers, CSI 1;m X, SS3 X,
// the console's CSI [ X), and where two families give the same bytes different
// meanings the choice is made, and explained, at the one place that reads them.
#include "platform/terminal/key_decoder.h"

#include "codepage/cp437.h"
#include "core/pc_keys.h"

namespace {

enum Modifier : int { Shift = 1, Alt = 2, Ctrl = 4 };

// Cursor and editing keys: plain, Ctrl and Alt scan codes of the enhanced keyboard.
// Shift gives the plain code, as shifted arrows act as plain arrows.
enum NavKey : int { Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete, NavCount };
const uint8_t NavScan[NavCount][3] = {
    {ScanHome, ScanCtrlHome, ScanAltHome},
    {ScanUp, ScanCtrlUp, ScanAltUp},
    {ScanPageUp, ScanCtrlPageUp, ScanAltPageUp},
    {ScanLeft, ScanCtrlLeft, ScanAltLeft},
    {ScanRight, ScanCtrlRight, ScanAltRight},
    {ScanEnd, ScanCtrlEnd, ScanAltEnd},
    {ScanDown, ScanCtrlDown, ScanAltDown},
    {ScanPageDown, ScanCtrlPageDown, ScanAltPageDown},
    {ScanInsert, ScanCtrlInsert, ScanAltInsert},
    {ScanDelete, ScanCtrlDelete, ScanAltDelete},
};

DecodeResult key(int consumed, uint8_t character, uint8_t scan) {
    DecodeResult r{};
    r.Status = DecodeStatus::Ok;
    r.Consumed = consumed;
    r.Event.Character = character;
    r.Event.Scan = scan;
    return r;
}

DecodeResult reject(int consumed) {
    DecodeResult r{};
    r.Status = DecodeStatus::Reject;
    r.Consumed = consumed;
    return r;
}

DecodeResult need_more() {
    DecodeResult r{};
    r.Status = DecodeStatus::NeedMore;
    return r;
}

DecodeResult reply(int consumed, uint8_t marker, uint8_t final_byte) {
    DecodeResult r{};
    r.Status = DecodeStatus::Ok;
    r.Consumed = consumed;
    r.Event.IsReply = true;
    r.Event.ReplyMarker = marker;
    r.Event.ReplyFinal = final_byte;
    return r;
}

DecodeResult mouse(int consumed, int button_code, bool release, int column, int row) {
    DecodeResult r{};
    r.Status = DecodeStatus::Ok;
    r.Consumed = consumed;
    r.Event.IsMouse = true;
    r.Event.Column = static_cast<int16_t>(column);
    r.Event.Row = static_cast<int16_t>(row);
    r.Event.Action = MouseAction::Other;
    // Bits 0-1 the button (3: release in the old form), 32 motion, 64 and 128 the wheel.
    if ((button_code & (32 | 64 | 128)) == 0) {
        if (release) r.Event.Action = MouseAction::Release;
        else if ((button_code & 3) == 0) r.Event.Action = MouseAction::LeftPress;
        else if ((button_code & 3) == 1) r.Event.Action = MouseAction::MiddlePress;
        else if ((button_code & 3) == 2) r.Event.Action = MouseAction::RightPress;
    }
    return r;
}

DecodeResult nav(int consumed, NavKey which, int modifiers) {
    int column = (modifiers & Alt) ? 2 : (modifiers & Ctrl) ? 1 : 0;
    return key(consumed, 0, NavScan[which][column]);
}

// F1..F12 with modifiers; Alt outranks Ctrl, Ctrl outranks Shift, as on the PC.
DecodeResult function_key(int consumed, int number, int modifiers) {
    if (number < 1 || number > 12) return reject(consumed);
    int set = (modifiers & Alt) ? 3 : (modifiers & Ctrl) ? 2 : (modifiers & Shift) ? 1 : 0;
    if (number <= 10) {
        static const uint8_t first[4] = {ScanF1, ScanShiftF1, ScanCtrlF1, ScanAltF1};
        return key(consumed, 0, static_cast<uint8_t>(first[set] + number - 1));
    }
    static const uint8_t eleven[4] = {ScanF11, ScanShiftF11, ScanCtrlF11, ScanAltF11};
    return key(consumed, 0, static_cast<uint8_t>(eleven[set] + number - 11));
}

// A control byte or a printable one, as the key that sends it alone.
DecodeResult plain_byte(uint8_t b, const DecoderOptions& options) {
    if (b == 0x00) return key(1, 0, Scan2);  // Ctrl-@
    if (b == 0x09) return key(1, 0x09, ScanTab);
    if (b == 0x0D) return key(1, 0x0D, ScanEnter);
    if (b == 0x08 && options.BackspaceIsCtrlH) return key(1, 0x08, ScanBackspace);
    if (b == 0x7F) return key(1, 0x08, ScanBackspace);
    if (b == 0x1B) return key(1, 0x1B, ScanEscape);
    if (b >= 0x01 && b <= 0x1A) return key(1, b, printable_scan(static_cast<uint8_t>('a' + b - 1)));
    if (b == 0x1C) return key(1, b, ScanBackslash);     // Ctrl-backslash
    if (b == 0x1D) return key(1, b, ScanRightBracket);  // Ctrl-]
    if (b == 0x1E) return key(1, b, Scan6);             // Ctrl-^
    if (b == 0x1F) return key(1, b, ScanMinus);         // Ctrl-_
    return key(1, b, printable_scan(b));
}

// ESC followed by a key: Alt and that key.
DecodeResult alt_key(uint8_t b) {
    if (b == 0x1B) return key(2, 0, ScanEscape);
    if (b == 0x7F || b == 0x08) return key(2, 0, ScanBackspace);
    if (b == 0x0D) return key(2, 0, ScanEnter);
    if (b == 0x09) return key(2, 0, ScanAltTab);
    if (b == 0x20) return key(2, 0x20, ScanSpace);
    if (b >= 0x01 && b <= 0x1A) return key(2, 0, printable_scan(static_cast<uint8_t>('a' + b - 1)));
    if (b < FirstPrintable || b > LastPrintable) return reject(2);
    uint8_t scan = printable_scan(b);
    if (scan >= Scan1 && scan <= ScanEquals) scan = static_cast<uint8_t>(scan + AltTopRowOffset);  // Alt-1..Alt-=
    return key(2, 0, scan);
}

int modifiers_of(int param) { return param >= 2 ? ((param - 1) & 7) | (((param - 1) & 8) ? Alt : 0) : 0; }

// The keypad in application mode (SS3 p..y, j..o, M); with Alt only the keys
// that have an Alt code of their own on the PC (Alt and a keypad digit composes
// a character code there and is no key by itself).
DecodeResult keypad_key(int consumed, uint8_t final_byte, bool alt) {
    switch (final_byte) {
    case 'M': return alt ? key(consumed, 0, ScanAltKeypadEnter) : key(consumed, 0x0D, ScanEnter);
    case 'j': return key(consumed, alt ? 0 : '*', ScanKeypadStar);
    case 'k': return key(consumed, alt ? 0 : '+', ScanKeypadPlus);
    case 'm': return key(consumed, alt ? 0 : '-', ScanKeypadMinus);
    case 'o': return alt ? key(consumed, 0, ScanAltKeypadSlash) : key(consumed, '/', ScanSlash);
    default: break;
    }
    if (alt) return reject(consumed);
    if (final_byte == 'n') return key(consumed, '.', ScanDelete);
    if (final_byte >= 'p' && final_byte <= 'y') {
        // Keypad 0..9 share their codes with the cursor keys above them.
        static const uint8_t pad[10] = {ScanInsert, ScanEnd,  ScanDown, ScanPageDown, ScanLeft,
                                        ScanKeypadCentre, ScanRight, ScanHome, ScanUp, ScanPageUp};
        return key(consumed, static_cast<uint8_t>('0' + final_byte - 'p'), pad[final_byte - 'p']);
    }
    return reject(consumed);
}

// The key a CSI or SS3 sequence names, from its final byte and parameters;
// extra holds modifiers known from outside the sequence (Alt for a leading ESC).
//
// "CSI row ; column R" is also the cursor position report, and xterm's Shift-
// and Ctrl-F3 are "CSI 1 ; 2 R" and "CSI 1 ; 5 R": such bytes are always read as
// F3. The decoder is never asked to read a position; a fence on the input uses
// the device attributes answer, whose "?" cannot be a key.
DecodeResult final_key(int consumed, bool ss3, uint8_t final_byte, const int* params, int count,
                       int extra) {
    int mods = count >= 2 ? modifiers_of(params[1]) : 0;
    if (ss3 && count == 1) mods = modifiers_of(params[0]);  // ESC O 5 P
    mods |= extra;
    switch (final_byte) {
    case 'A': return nav(consumed, Up, mods);
    case 'B': return nav(consumed, Down, mods);
    case 'C': return nav(consumed, Right, mods);
    case 'D': return nav(consumed, Left, mods);
    case 'H': return nav(consumed, Home, mods);
    case 'F': return nav(consumed, End, mods);
    case 'P': return function_key(consumed, 1, mods);
    case 'Q': return function_key(consumed, 2, mods);
    case 'R': return function_key(consumed, 3, mods);
    case 'S': return function_key(consumed, 4, mods);
    case 'Z': return key(consumed, 0, (mods & Alt) ? ScanAltTab : ScanTab);  // Shift-Tab; with Alt, Alt-Tab
    // rxvt: CSI a..d are the shifted arrows, SS3 a..d the Ctrl ones.
    case 'a': return nav(consumed, Up, (ss3 ? Ctrl : 0) | extra);
    case 'b': return nav(consumed, Down, (ss3 ? Ctrl : 0) | extra);
    case 'c': return nav(consumed, Right, (ss3 ? Ctrl : 0) | extra);
    case 'd': return nav(consumed, Left, (ss3 ? Ctrl : 0) | extra);
    default: break;
    }
    if (ss3) return keypad_key(consumed, final_byte, (mods & Alt) != 0);
    // "CSI n ~", with rxvt's "$" (Shift), "^" (Ctrl) and "@" (Ctrl-Shift) finals.
    // 1 and 4 are Find and Select on the VT220, Home and End on the Linux console,
    // screen and tmux; 7 and 8 are rxvt's Home and End.
    //
    // 25..34 are F13..F20 by number. rxvt-unicode and the Linux console send them
    // for Shift-F3..F10, a VT220 for its own F13..F20 keys (no PC has those), so
    // they are Shift-F3..F10. Both shift F1 and F2 onto 23 and 24, the bytes of F11
    // and F12 in every family: those stay F11 and F12, as a lone F11 is far more
    // common than Shift-F1, and rxvt's own shifted F11 and F12 are "23$" and "24$".
    // For the same reason rxvt's Ctrl-Shift-F1 ("23^") reads as Ctrl-F11.
    if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
        if (count < 1) return reject(consumed);
        if (final_byte == '$') mods |= Shift;
        if (final_byte == '^') mods |= Ctrl;
        if (final_byte == '@') mods |= Ctrl | Shift;
        switch (params[0]) {
        case 1: case 7: return nav(consumed, Home, mods);
        case 2: return nav(consumed, Insert, mods);
        case 3: return nav(consumed, Delete, mods);
        case 4: case 8: return nav(consumed, End, mods);
        case 5: return nav(consumed, PageUp, mods);
        case 6: return nav(consumed, PageDown, mods);
        case 11: case 12: case 13: case 14: case 15:
            return function_key(consumed, params[0] - 10, mods);
        case 17: case 18: case 19: case 20: case 21:
            return function_key(consumed, params[0] - 11, mods);
        case 23: case 24:
            return function_key(consumed, params[0] - 12, mods);
        case 25: case 26:
            return function_key(consumed, params[0] - 22, mods | Shift);
        case 28: case 29:
            return function_key(consumed, params[0] - 23, mods | Shift);
        case 31: case 32: case 33: case 34:
            return function_key(consumed, params[0] - 24, mods | Shift);
        default: return reject(consumed);
        }
    }
    return reject(consumed);
}

// bytes[0] is ESC, bytes[1] is '[' or 'O'; extra as for final_key.
DecodeResult control_sequence(const uint8_t* bytes, int length, bool no_more_coming, int extra) {
    const bool ss3 = bytes[1] == 'O';
    // Keys are short; a terminal's device attributes answer lists its features
    // and runs to 40 bytes and more in xterm.
    const bool private_form = !ss3 && length >= 3 && bytes[2] >= '<' && bytes[2] <= '?';
    const int longest = private_form ? 128 : 32;
    if (!ss3 && length >= 3 && bytes[2] == 'M') {  // old mouse form: ESC [ M b x y
        if (length < 6) return no_more_coming ? reject(length) : need_more();
        int b = bytes[3] - 32;
        return mouse(6, b, (b & 3) == 3, bytes[4] - 32, bytes[5] - 32);
    }
    if (!ss3 && length >= 3 && bytes[2] == '[') {  // Linux console: ESC [ [ A..E are F1..F5
        if (length < 4) return no_more_coming ? reject(length) : need_more();
        if (bytes[3] >= 'A' && bytes[3] <= 'E') return function_key(4, bytes[3] - 'A' + 1, extra);
        return reject(4);
    }
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    bool digits = false;
    uint8_t marker = 0;  // '<', '=', '>' or '?' right after the introducer
    for (int i = 2; i < length; ++i) {
        uint8_t b = bytes[i];
        if (i >= longest) return reject(i);
        if (b >= '0' && b <= '9') {
            if (count < 4 && params[count] < 10000) params[count] = params[count] * 10 + (b - '0');
            digits = true;
            continue;
        }
        if (b == ';') {
            if (count < 4) ++count;
            digits = false;
            continue;
        }
        if (b >= '<' && b <= '?' && i == 2) {
            marker = b;
            continue;
        }
        // rxvt's shifted keys end in '$' ("ESC [ 3 $"), an intermediate byte to the
        // standard: it ends a key after one bare number ("ESC [ 4 ; 1 $ y", a mode
        // report, goes on).
        if (b == '$' && marker == 0 && !ss3 && count == 0 && digits)
            return final_key(i + 1, ss3, b, params, 1, extra);
        if (b >= 0x20 && b <= 0x3F) continue;  // other parameter and intermediate bytes
        if (b < 0x40 || b > 0x7E) return reject(i);  // not a sequence after all
        int used = count + ((digits || count > 0) ? 1 : 0);
        if (used > 4) used = 4;
        if (marker == '<') {  // SGR mouse: ESC [ < b ; x ; y M (press) or m (release)
            if (used != 3 || (b != 'M' && b != 'm')) return reject(i + 1);
            return mouse(i + 1, params[0], b == 'm', params[1], params[2]);
        }
        if (marker != 0) return reply(i + 1, marker, b);  // "ESC [ ? 1 ; 2 c" and the like
        return final_key(i + 1, ss3, b, params, used, extra);
    }
    if (no_more_coming) return length == 2 ? alt_key(bytes[1]) : reject(length);
    return need_more();
}

// bytes[0] and bytes[1] are ESC, length is at least 3 and bytes[2] is '[' or 'O':
// the Alt form of the key sequence that follows (rxvt-unicode sends Alt-Up as
// ESC ESC [ A). A mouse report after the ESC is just that report, and a reply is
// no key to take Alt: the ESC stays the Escape key typed before it.
DecodeResult alt_sequence(const uint8_t* bytes, int length, bool no_more_coming) {
    // After the wait, ESC ESC [ is a sequence cut short, not Alt-Escape and '['.
    if (length == 3 && no_more_coming) return reject(3);
    DecodeResult inner = control_sequence(bytes + 1, length - 1, no_more_coming, Alt);
    if (inner.Status == DecodeStatus::NeedMore) return inner;
    if (inner.Status == DecodeStatus::Ok && inner.Event.IsReply) return key(1, 0x1B, ScanEscape);
    inner.Consumed += 1;
    return inner;
}

DecodeResult utf8_character(const uint8_t* bytes, int length, bool no_more_coming) {
    int needed = bytes[0] >= 0xF0 ? 4 : bytes[0] >= 0xE0 ? 3 : bytes[0] >= 0xC0 ? 2 : 1;
    if (length < needed) {
        for (int i = 1; i < length; ++i)
            if ((bytes[i] & 0xC0) != 0x80) return reject(i);
        return no_more_coming ? reject(length) : need_more();
    }
    uint32_t code_point = 0;
    int taken = utf8_decode(reinterpret_cast<const char*>(bytes), needed, &code_point);
    if (taken == 0) return reject(1);
    int byte = unicode_to_cp437(code_point);
    if (byte < 0x80) return reject(taken);  // ASCII comes as itself; no stand-ins for it
    return key(taken, static_cast<uint8_t>(byte), 0);
}

}  // namespace

DecodeResult decode_input(const uint8_t* bytes, int length, bool no_more_coming,
                          const DecoderOptions& options) {
    if (length <= 0) return need_more();
    uint8_t b = bytes[0];
    if (b >= 0x80) {
        if (!options.Utf8Input) return reject(1);
        return utf8_character(bytes, length, no_more_coming);
    }
    if (b != 0x1B) return plain_byte(b, options);
    if (length == 1) return no_more_coming ? key(1, 0x1B, ScanEscape) : need_more();
    if (bytes[1] == '[' || bytes[1] == 'O') return control_sequence(bytes, length, no_more_coming, 0);
    if (bytes[1] == 0x1B) {  // Alt-Escape, or ESC and a whole sequence
        if (length == 2) return no_more_coming ? alt_key(0x1B) : need_more();
        if (bytes[2] == '[' || bytes[2] == 'O') return alt_sequence(bytes, length, no_more_coming);
    }
    if (bytes[1] >= 0x80) return key(1, 0x1B, ScanEscape);  // Escape, then a character of its own
    return alt_key(bytes[1]);
}

namespace {

const uint8_t PasteStart[] = {0x1B, '[', '2', '0', '0', '~'};
const uint8_t PasteEnd[] = {0x1B, '[', '2', '0', '1', '~'};
const int PasteMarkerLength = 6;

bool is_paste_start(const uint8_t* bytes, int length) {
    if (length != PasteMarkerLength) return false;
    for (int i = 0; i < length; ++i)
        if (bytes[i] != PasteStart[i]) return false;
    return true;
}

// Inside a paste: drops bytes up to and with the end marker, or all of them.
DecodeResult paste_bytes(DecoderState& state, const uint8_t* bytes, int length) {
    int i = 0;
    while (i < length) {
        const uint8_t b = bytes[i++];
        if (b == PasteEnd[state.PasteEndMatched]) {
            if (++state.PasteEndMatched == PasteMarkerLength) {
                state.InPaste = false;
                state.PasteEndMatched = 0;
                break;
            }
        } else {
            state.PasteEndMatched = b == 0x1B ? 1 : 0;
        }
    }
    return reject(i);
}

// An answer that used the whole of bytes[0..length): a settled sequence. Its
// last ESC on starts a CSI or SS3 sequence (or is a lone ESC) whose rest may
// still come; keep it.
void keep_settled(DecoderState& state, const uint8_t* bytes, int length) {
    int at = length - 1;
    while (at >= 0 && bytes[at] != 0x1B) --at;
    if (at < 0) return;
    const int kept = length - at;
    if (kept > TakenSequenceMax) return;
    if (kept >= 2 && bytes[at + 1] != '[' && bytes[at + 1] != 'O') return;
    for (int i = 0; i < kept; ++i) state.Taken[i] = bytes[at + i];
    state.TakenLength = kept;
}

// bytes after a settled start of a sequence, read as its rest. False when they
// are no rest of it: they are then read on their own.
bool continue_taken(DecoderState& state, const uint8_t* bytes, int length, bool no_more_coming,
                    const DecoderOptions& options, DecodeResult* result) {
    const int taken = state.TakenLength;
    if (taken == 1 && bytes[0] != '[' && bytes[0] != 'O') return false;
    uint8_t joined[TakenSequenceMax + 160];
    const int room = static_cast<int>(sizeof joined) - taken;
    const int added = length < room ? length : room;
    for (int i = 0; i < taken; ++i) joined[i] = state.Taken[i];
    for (int i = 0; i < added; ++i) joined[taken + i] = bytes[i];
    DecodeResult r = decode_input(joined, taken + added, false, options);
    if (r.Status == DecodeStatus::NeedMore) {
        if (!no_more_coming) {
            *result = r;
            return true;
        }
        // Cut again: this piece is dropped and joins what was taken.
        if (taken + added <= TakenSequenceMax) {
            for (int i = 0; i < added; ++i) state.Taken[taken + i] = bytes[i];
            state.TakenLength = taken + added;
        } else {
            state.TakenLength = 0;
        }
        *result = reject(added);
        return true;
    }
    if (r.Consumed <= taken) return false;  // the first new byte broke the sequence
    if (r.Status == DecodeStatus::Reject && is_paste_start(joined, r.Consumed)) state.InPaste = true;
    state.TakenLength = 0;
    r.Consumed -= taken;
    *result = r;
    return true;
}

}  // namespace

DecodeResult decode_stream(DecoderState& state, const uint8_t* bytes, int length, bool no_more_coming,
                           const DecoderOptions& options) {
    if (length <= 0) return need_more();
    if (state.InPaste) return paste_bytes(state, bytes, length);
    if (state.TakenLength > 0) {
        DecodeResult r;
        if (continue_taken(state, bytes, length, no_more_coming, options, &r)) return r;
        state.TakenLength = 0;
    }
    DecodeResult r = decode_input(bytes, length, false, options);
    if (r.Status == DecodeStatus::NeedMore && no_more_coming) {
        r = decode_input(bytes, length, true, options);
        if (r.Consumed == length) keep_settled(state, bytes, length);
    }
    if (r.Status == DecodeStatus::Reject && is_paste_start(bytes, r.Consumed)) state.InPaste = true;
    return r;
}
