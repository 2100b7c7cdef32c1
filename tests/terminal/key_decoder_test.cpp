// The key decoder: terminal byte sequences to BIOS (character, scan code) pairs and mouse events.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "core/pc_keys.h"

namespace {

const DecoderOptions Options{false, true};

DecodeResult decode(const std::string& bytes, bool no_more_coming = false,
                    const DecoderOptions& options = Options) {
    return decode_input(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                        no_more_coming, options);
}

struct KeyCase {
    const char* Name;
    std::string Bytes;
    uint8_t Character;
    uint8_t Scan;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.Name; }

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, DecodesToTheBiosPair) {
    const KeyCase& c = GetParam();
    DecodeResult r = decode(c.Bytes);
    ASSERT_EQ(r.Status, DecodeStatus::Ok) << c.Name;
    EXPECT_FALSE(r.Event.IsMouse) << c.Name;
    EXPECT_EQ(r.Consumed, static_cast<int>(c.Bytes.size())) << c.Name;
    EXPECT_EQ(r.Event.Character, c.Character) << c.Name;
    EXPECT_EQ(r.Event.Scan, c.Scan) << c.Name;
}

const KeyCase Keys[] = {
    {"a", "a", 'a', ScanA},
    {"A", "A", 'A', ScanA},
    {"x", "x", 'x', ScanX},
    {"q", "q", 'q', ScanQ},
    {"bang", "!", '!', Scan1},
    {"one", "1", '1', Scan1},
    {"zero", "0", '0', Scan0},
    {"space", " ", ' ', ScanSpace},
    {"tilde", "~", '~', ScanBackquote},
    {"slash", "/", '/', ScanSlash},
    {"question", "?", '?', ScanSlash},
    {"bracket", "[", '[', ScanLeftBracket},
    {"Enter", "\r", 0x0D, ScanEnter},
    {"Tab", "\t", 0x09, ScanTab},
    {"Backspace DEL", "\x7f", 0x08, ScanBackspace},
    {"Ctrl-H", "\x08", 0x08, ScanH},
    {"Ctrl-C", "\x03", 0x03, ScanC},
    {"Ctrl-A", "\x01", 0x01, ScanA},
    {"Ctrl-Z", "\x1a", 0x1A, ScanZ},
    {"Ctrl-backslash", "\x1c", 0x1C, ScanBackslash},
    {"NUL is Ctrl-2", std::string(1, '\0'), 0, Scan2},
    {"Up", "\x1b[A", 0, ScanUp},
    {"Down", "\x1b[B", 0, ScanDown},
    {"Right", "\x1b[C", 0, ScanRight},
    {"Left", "\x1b[D", 0, ScanLeft},
    {"Home CSI H", "\x1b[H", 0, ScanHome},
    {"End CSI F", "\x1b[F", 0, ScanEnd},
    {"Home SS3", "\x1bOH", 0, ScanHome},
    {"Up SS3", "\x1bOA", 0, ScanUp},
    {"Home 1~", "\x1b[1~", 0, ScanHome},
    {"Insert", "\x1b[2~", 0, ScanInsert},
    {"Delete", "\x1b[3~", 0, ScanDelete},
    {"End 4~", "\x1b[4~", 0, ScanEnd},
    {"Page Up", "\x1b[5~", 0, ScanPageUp},
    {"Page Down", "\x1b[6~", 0, ScanPageDown},
    {"Shift-Right acts plain", "\x1b[1;2C", 0, ScanRight},
    {"Shift-Left rxvt acts plain", "\x1b[d", 0, ScanLeft},
    {"Ctrl-Left", "\x1b[1;5D", 0, ScanCtrlLeft},
    {"Ctrl-Right", "\x1b[1;5C", 0, ScanCtrlRight},
    {"Ctrl-End", "\x1b[1;5F", 0, ScanCtrlEnd},
    {"Ctrl-Page Down", "\x1b[6;5~", 0, ScanCtrlPageDown},
    {"Ctrl-Home", "\x1b[1;5H", 0, ScanCtrlHome},
    {"Ctrl-Page Up", "\x1b[5;5~", 0, ScanCtrlPageUp},
    {"Ctrl-Left rxvt", "\x1bOd", 0, ScanCtrlLeft},
    {"Ctrl-Page Up rxvt", "\x1b[5^", 0, ScanCtrlPageUp},
    {"F1 SS3", "\x1bOP", 0, ScanF1},
    {"F4 SS3", "\x1bOS", 0, ScanF4},
    {"F1 Linux console", "\x1b[[A", 0, ScanF1},
    {"F5 Linux console", "\x1b[[E", 0, ScanF5},
    {"F1 11~", "\x1b[11~", 0, ScanF1},
    {"F5", "\x1b[15~", 0, ScanF5},
    {"F6", "\x1b[17~", 0, ScanF6},
    {"F10", "\x1b[21~", 0, ScanF10},
    {"F11", "\x1b[23~", 0, ScanF11},
    {"F12", "\x1b[24~", 0, ScanF12},
    {"Shift-F1", "\x1b[1;2P", 0, ScanShiftF1},
    {"Shift-F10", "\x1b[21;2~", 0, ScanShiftF10},
    {"Ctrl-F1", "\x1b[1;5P", 0, ScanCtrlF1},
    {"Ctrl-F10", "\x1b[21;5~", 0, ScanCtrlF10},
    {"Alt-F1", "\x1b[1;3P", 0, ScanAltF1},
    {"Alt-F10", "\x1b[21;3~", 0, ScanAltF10},
    {"Ctrl-Alt-F1 counts as Alt", "\x1b[1;7P", 0, ScanAltF1},
    {"Shift-F11", "\x1b[23;2~", 0, ScanShiftF11},
    {"Shift-F12", "\x1b[24;2~", 0, ScanShiftF12},
    {"Ctrl-F11", "\x1b[23;5~", 0, ScanCtrlF11},
    {"Ctrl-F12", "\x1b[24;5~", 0, ScanCtrlF12},
    {"Alt-F11", "\x1b[23;3~", 0, ScanAltF11},
    {"Alt-F12", "\x1b[24;3~", 0, ScanAltF12},
    {"Shift-F3 SS3 with modifier", "\x1bO2R", 0, ScanShiftF3},
    {"Shift-Tab", "\x1b[Z", 0, ScanTab},
    {"Alt-X", "\x1bx", 0, ScanX},
    {"Alt-shift-X", "\x1bX", 0, ScanX},
    {"Alt-A", "\x1b" "a", 0, ScanA},
    {"Alt-1", "\x1b" "1", 0, ScanAlt1},
    {"Alt-9", "\x1b" "9", 0, Scan9 + AltTopRowOffset},
    {"Alt-0", "\x1b" "0", 0, Scan0 + AltTopRowOffset},
    {"Alt-minus", "\x1b-", 0, ScanMinus + AltTopRowOffset},
    {"Alt-equals", "\x1b=", 0, ScanAltEquals},
    {"Alt-Backspace", "\x1b\x7f", 0, ScanBackspace},
    {"Alt-Enter", "\x1b\r", 0, ScanEnter},
    {"UTF-8 e acute is code page byte 82h", "\xc3\xa9", 0x82, 0},
    {"UTF-8 box line", "\xe2\x94\x80", 0xC4, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, testing::ValuesIn(Keys));

TEST(KeyDecoder, BackspaceSendingCtrlHIsBackspaceWhenTerminfoSaysSo) {
    DecodeResult r = decode("\x08", false, DecoderOptions{true, true});
    ASSERT_EQ(r.Status, DecodeStatus::Ok);
    EXPECT_EQ(r.Event.Character, 0x08);
    EXPECT_EQ(r.Event.Scan, ScanBackspace);
}

TEST(KeyDecoder, EveryHalfSequenceAsksForMoreAndEveryPrefixOfAKeyToo) {
    const char* sequences[] = {"\x1b[1;5D", "\x1b[24;3~", "\x1bOP", "\x1b[[A", "\x1b[<0;10;5M",
                               "\x1b[M !!", "\xe2\x94\x80", "\x1b\x1b[A", "\x1b\x1b[24;3~", "\x1b\x1bOP",
                               "\x1b\x1b[[A", "\x1b\x1b[<0;10;5M", "\x1b[?1;2c"};
    for (const char* s : sequences) {
        std::string whole = s;
        for (size_t n = 1; n < whole.size(); ++n)
            EXPECT_EQ(decode(whole.substr(0, n)).Status, DecodeStatus::NeedMore)
                << "prefix " << n << " of sequence " << whole.substr(1);
        EXPECT_EQ(decode(whole).Status, DecodeStatus::Ok) << whole.substr(1);
    }
}

TEST(KeyDecoder, TheEscapeWaitSettlesWhatIsStillOpen) {
    DecodeResult lone = decode("\x1b", true);
    ASSERT_EQ(lone.Status, DecodeStatus::Ok);
    EXPECT_EQ(lone.Event.Character, 0x1B);
    EXPECT_EQ(lone.Event.Scan, ScanEscape);

    DecodeResult alt_bracket = decode("\x1b[", true);  // Alt-[ sends what starts a sequence
    ASSERT_EQ(alt_bracket.Status, DecodeStatus::Ok);
    EXPECT_EQ(alt_bracket.Event.Character, 0);
    EXPECT_EQ(alt_bracket.Event.Scan, ScanLeftBracket);

    DecodeResult alt_o = decode("\x1bO", true);
    ASSERT_EQ(alt_o.Status, DecodeStatus::Ok);
    EXPECT_EQ(alt_o.Event.Scan, ScanO);

    DecodeResult broken = decode("\x1b[1;", true);
    EXPECT_EQ(broken.Status, DecodeStatus::Reject);
    EXPECT_EQ(broken.Consumed, 4);

    // ESC ESC waits, as a sequence may follow; alone it is Alt-Escape.
    EXPECT_EQ(decode("\x1b\x1b").Status, DecodeStatus::NeedMore);
    DecodeResult alt_escape = decode("\x1b\x1b", true);
    ASSERT_EQ(alt_escape.Status, DecodeStatus::Ok);
    EXPECT_EQ(alt_escape.Consumed, 2);
    EXPECT_EQ(alt_escape.Event.Character, 0);
    EXPECT_EQ(alt_escape.Event.Scan, ScanEscape);
    DecodeResult then_x = decode("\x1b\x1bx");  // no sequence follows: no wait
    ASSERT_EQ(then_x.Status, DecodeStatus::Ok);
    EXPECT_EQ(then_x.Consumed, 2);
    EXPECT_EQ(then_x.Event.Scan, ScanEscape);

    // An Alt key sequence cut short is dropped whole, not read as its pieces.
    const char* cut[] = {"\x1b\x1b[", "\x1b\x1bO", "\x1b\x1b[1;", "\x1b\x1b[M !"};
    for (const char* s : cut) {
        DecodeResult r = decode(s, true);
        EXPECT_EQ(r.Status, DecodeStatus::Reject) << (s + 2);
        EXPECT_EQ(r.Consumed, static_cast<int>(strlen(s))) << (s + 2);
    }
}

TEST(KeyDecoder, TakesOneKeyAndLeavesTheRest) {
    DecodeResult r = decode("\x1b[Dab");
    ASSERT_EQ(r.Status, DecodeStatus::Ok);
    EXPECT_EQ(r.Consumed, 3);
    EXPECT_EQ(r.Event.Scan, ScanLeft);
    DecodeResult then = decode("ab");
    EXPECT_EQ(then.Consumed, 1);
    EXPECT_EQ(then.Event.Character, 'a');
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWholeAndNeverGiveZeroZero) {
    const char* unknown[] = {"\x1b[99~", "\x1b[200~", "\x1bOz", "\x1b[[Z", "\x1b[E", "\x1b\x1b[99~",
                             "\x1b\x1bOp"};
    for (const char* s : unknown) {
        DecodeResult r = decode(s);
        EXPECT_EQ(r.Status, DecodeStatus::Reject) << (s + 1);
        EXPECT_EQ(r.Consumed, static_cast<int>(strlen(s))) << (s + 1);
    }
    // A sequence broken by a control byte drops only what came before it.
    DecodeResult broken = decode("\x1b[1\x03");
    EXPECT_EQ(broken.Status, DecodeStatus::Reject);
    EXPECT_EQ(broken.Consumed, 3);
    // Every single byte is either a real key or dropped.
    for (int b = 0; b < 256; ++b) {
        uint8_t byte = static_cast<uint8_t>(b);
        DecodeResult r = decode_input(&byte, 1, true, Options);
        if (r.Status == DecodeStatus::Ok) {
            EXPECT_FALSE(r.Event.Character == 0 && r.Event.Scan == 0) << "byte " << b;
        }
    }
}

TEST(KeyDecoder, HighBytesOutsideUtf8AreDropped) {
    DecodeResult r = decode("\xe9", false, DecoderOptions{false, false});
    EXPECT_EQ(r.Status, DecodeStatus::Reject);
    DecodeResult invalid = decode("\xc3(");
    EXPECT_EQ(invalid.Status, DecodeStatus::Reject);
    EXPECT_EQ(invalid.Consumed, 1);
    DecodeResult no_glyph = decode("\xe2\x82\xac");  // the euro sign has no code page 437 byte
    EXPECT_EQ(no_glyph.Status, DecodeStatus::Reject);
    EXPECT_EQ(no_glyph.Consumed, 3);
}

// Bytes as a terminal sends them, ESC spelt out, for failure messages.
std::string visible(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b == 0x1B) {
            out += "ESC ";
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// One key of one terminal family: what it sends for the key and the PC key it is.
struct FamilyKey {
    const char* Family;
    const char* Key;
    std::string Bytes;
    uint8_t Scan;  // the character code is 0 for all of these
};

void PrintTo(const FamilyKey& c, std::ostream* out) { *out << c.Family << " " << c.Key; }

class FamilyKeys : public testing::TestWithParam<FamilyKey> {};

TEST_P(FamilyKeys, DecodeToThePcKey) {
    const FamilyKey& c = GetParam();
    const std::string what = std::string(c.Family) + " " + c.Key + " (" + visible(c.Bytes) + ")";
    DecodeResult r = decode(c.Bytes);
    ASSERT_EQ(r.Status, DecodeStatus::Ok) << what;
    EXPECT_FALSE(r.Event.IsMouse) << what;
    EXPECT_FALSE(r.Event.IsReply) << what;
    EXPECT_EQ(r.Consumed, static_cast<int>(c.Bytes.size())) << what;
    EXPECT_EQ(r.Event.Character, 0) << what;
    EXPECT_EQ(r.Event.Scan, c.Scan) << what << ": scan " << std::hex << int(r.Event.Scan) << "h, want "
                                    << int(c.Scan) << "h";
}

// xterm's defaults (no modifyOtherKeys), as an xterm under Xvfb sends them:
// modifiers as "1;m" (2 Shift, 3 Alt, 5 Ctrl, 6 Ctrl-Shift), SS3 for F1..F4 and
// for the arrows and Home/End in application cursor mode. Ctrl-F3 is
// "ESC [ 1 ; 5 R", the shape of a cursor position report: it is read as Ctrl-F3.
const FamilyKey Xterm[] = {
    {"xterm", "Up", "\x1b[A", ScanUp},
    {"xterm", "Up, application mode", "\x1bOA", ScanUp},
    {"xterm", "Left", "\x1b[D", ScanLeft},
    {"xterm", "Home", "\x1b[H", ScanHome},
    {"xterm", "End, application mode", "\x1bOF", ScanEnd},
    {"xterm", "Page Down", "\x1b[6~", ScanPageDown},
    {"xterm", "Insert", "\x1b[2~", ScanInsert},
    {"xterm", "F1", "\x1bOP", ScanF1},
    {"xterm", "F4", "\x1bOS", ScanF4},
    {"xterm", "F5", "\x1b[15~", ScanF5},
    {"xterm", "F12", "\x1b[24~", ScanF12},
    {"xterm", "Shift-Up", "\x1b[1;2A", ScanUp},
    {"xterm", "Shift-Home", "\x1b[1;2H", ScanHome},
    {"xterm", "Shift-Delete", "\x1b[3;2~", ScanDelete},
    {"xterm", "Shift-F1", "\x1b[1;2P", ScanShiftF1},
    {"xterm", "Shift-F3", "\x1b[1;2R", ScanShiftF3},
    {"xterm", "Shift-F5", "\x1b[15;2~", ScanShiftF5},
    {"xterm", "Shift-F10", "\x1b[21;2~", ScanShiftF10},
    {"xterm", "Shift-F11", "\x1b[23;2~", ScanShiftF11},
    {"xterm", "Ctrl-Up", "\x1b[1;5A", ScanCtrlUp},
    {"xterm", "Ctrl-Down", "\x1b[1;5B", ScanCtrlDown},
    {"xterm", "Ctrl-Home", "\x1b[1;5H", ScanCtrlHome},
    {"xterm", "Ctrl-End", "\x1b[1;5F", ScanCtrlEnd},
    {"xterm", "Ctrl-Page Up", "\x1b[5;5~", ScanCtrlPageUp},
    {"xterm", "Ctrl-Insert", "\x1b[2;5~", ScanCtrlInsert},
    {"xterm", "Ctrl-Delete", "\x1b[3;5~", ScanCtrlDelete},
    {"xterm", "Ctrl-F1", "\x1b[1;5P", ScanCtrlF1},
    {"xterm", "Ctrl-F3", "\x1b[1;5R", ScanCtrlF3},
    {"xterm", "Ctrl-F12", "\x1b[24;5~", ScanCtrlF12},
    {"xterm", "Alt-Up", "\x1b[1;3A", ScanAltUp},
    {"xterm", "Alt-Left", "\x1b[1;3D", ScanAltLeft},
    {"xterm", "Alt-Right", "\x1b[1;3C", ScanAltRight},
    {"xterm", "Alt-Down", "\x1b[1;3B", ScanAltDown},
    {"xterm", "Alt-Home", "\x1b[1;3H", ScanAltHome},
    {"xterm", "Alt-End", "\x1b[1;3F", ScanAltEnd},
    {"xterm", "Alt-Page Up", "\x1b[5;3~", ScanAltPageUp},
    {"xterm", "Alt-Page Down", "\x1b[6;3~", ScanAltPageDown},
    {"xterm", "Alt-Insert", "\x1b[2;3~", ScanAltInsert},
    {"xterm", "Alt-Delete", "\x1b[3;3~", ScanAltDelete},
    {"xterm", "Alt-F1", "\x1b[1;3P", ScanAltF1},
    {"xterm", "Alt-F4", "\x1b[1;3S", ScanAltF4},
    {"xterm", "Alt-F5", "\x1b[15;3~", ScanAltF5},
    {"xterm", "Alt-F10", "\x1b[21;3~", ScanAltF10},
    {"xterm", "Alt-F11", "\x1b[23;3~", ScanAltF11},
    {"xterm", "Alt-F12", "\x1b[24;3~", ScanAltF12},
    {"xterm", "Ctrl-Shift-Up is Ctrl-Up", "\x1b[1;6A", ScanCtrlUp},
    {"xterm", "Ctrl-Shift-F1 is Ctrl-F1", "\x1b[1;6P", ScanCtrlF1},
};
INSTANTIATE_TEST_SUITE_P(Xterm, FamilyKeys, testing::ValuesIn(Xterm));

// rxvt-unicode, as it sends them under Xvfb: Home and End are 7 and 8; Shift,
// Ctrl and Ctrl-Shift turn the final "~" into "$", "^" and "@"; Shift-arrows are
// CSI a..d and Ctrl-arrows SS3 a..d; Alt puts an ESC before the whole key.
// Shift-F1..F10 are F11..F20 by number (23~ 24~ 25~ 26~ 28~ 29~ 31~..34~), so
// Shift-F1 and Shift-F2 cannot be told from F11 and F12 and come out as those;
// Ctrl-Shift-F1 (23^) likewise is Ctrl-F11.
const FamilyKey Rxvt[] = {
    {"rxvt", "Up", "\x1b[A", ScanUp},
    {"rxvt", "Home", "\x1b[7~", ScanHome},
    {"rxvt", "End", "\x1b[8~", ScanEnd},
    {"rxvt", "Page Up", "\x1b[5~", ScanPageUp},
    {"rxvt", "Delete", "\x1b[3~", ScanDelete},
    {"rxvt", "F1", "\x1b[11~", ScanF1},
    {"rxvt", "F4", "\x1b[14~", ScanF4},
    {"rxvt", "F10", "\x1b[21~", ScanF10},
    {"rxvt", "F11", "\x1b[23~", ScanF11},
    {"rxvt", "F12", "\x1b[24~", ScanF12},
    {"rxvt", "Shift-Up", "\x1b[a", ScanUp},
    {"rxvt", "Shift-Left", "\x1b[d", ScanLeft},
    {"rxvt", "Shift-Home", "\x1b[7$", ScanHome},
    {"rxvt", "Shift-End", "\x1b[8$", ScanEnd},
    {"rxvt", "Shift-Delete", "\x1b[3$", ScanDelete},
    {"rxvt", "Shift-F1 is F11", "\x1b[23~", ScanF11},
    {"rxvt", "Shift-F2 is F12", "\x1b[24~", ScanF12},
    {"rxvt", "Shift-F3", "\x1b[25~", ScanShiftF3},
    {"rxvt", "Shift-F4", "\x1b[26~", ScanShiftF4},
    {"rxvt", "Shift-F5", "\x1b[28~", ScanShiftF5},
    {"rxvt", "Shift-F6", "\x1b[29~", ScanShiftF6},
    {"rxvt", "Shift-F7", "\x1b[31~", ScanShiftF7},
    {"rxvt", "Shift-F8", "\x1b[32~", ScanShiftF8},
    {"rxvt", "Shift-F9", "\x1b[33~", ScanShiftF9},
    {"rxvt", "Shift-F10", "\x1b[34~", ScanShiftF10},
    {"rxvt", "Shift-F11", "\x1b[23$", ScanShiftF11},
    {"rxvt", "Shift-F12", "\x1b[24$", ScanShiftF12},
    {"rxvt", "Ctrl-Up", "\x1bOa", ScanCtrlUp},
    {"rxvt", "Ctrl-Down", "\x1bOb", ScanCtrlDown},
    {"rxvt", "Ctrl-Right", "\x1bOc", ScanCtrlRight},
    {"rxvt", "Ctrl-Home", "\x1b[7^", ScanCtrlHome},
    {"rxvt", "Ctrl-End", "\x1b[8^", ScanCtrlEnd},
    {"rxvt", "Ctrl-Page Down", "\x1b[6^", ScanCtrlPageDown},
    {"rxvt", "Ctrl-Insert", "\x1b[2^", ScanCtrlInsert},
    {"rxvt", "Ctrl-Delete", "\x1b[3^", ScanCtrlDelete},
    {"rxvt", "Ctrl-F1", "\x1b[11^", ScanCtrlF1},
    {"rxvt", "Ctrl-F5", "\x1b[15^", ScanCtrlF5},
    {"rxvt", "Ctrl-F10", "\x1b[21^", ScanCtrlF10},
    {"rxvt", "Ctrl-F11", "\x1b[23^", ScanCtrlF11},
    {"rxvt", "Ctrl-F12", "\x1b[24^", ScanCtrlF12},
    {"rxvt", "Ctrl-Shift-Home is Ctrl-Home", "\x1b[7@", ScanCtrlHome},
    {"rxvt", "Ctrl-Shift-F1 is Ctrl-F11", "\x1b[23^", ScanCtrlF11},
    {"rxvt", "Ctrl-Shift-F3 is Ctrl-F3", "\x1b[25^", ScanCtrlF3},
    {"rxvt", "Ctrl-Shift-F10 is Ctrl-F10", "\x1b[34^", ScanCtrlF10},
    {"rxvt", "Ctrl-Shift-F11 is Ctrl-F11", "\x1b[23@", ScanCtrlF11},
    {"rxvt", "Alt-Up", "\x1b\x1b[A", ScanAltUp},
    {"rxvt", "Alt-Left", "\x1b\x1b[D", ScanAltLeft},
    {"rxvt", "Alt-Right", "\x1b\x1b[C", ScanAltRight},
    {"rxvt", "Alt-Down", "\x1b\x1b[B", ScanAltDown},
    {"rxvt", "Alt-Up, application mode", "\x1b\x1bOA", ScanAltUp},
    {"rxvt", "Alt-Home", "\x1b\x1b[7~", ScanAltHome},
    {"rxvt", "Alt-End", "\x1b\x1b[8~", ScanAltEnd},
    {"rxvt", "Alt-Page Up", "\x1b\x1b[5~", ScanAltPageUp},
    {"rxvt", "Alt-Page Down", "\x1b\x1b[6~", ScanAltPageDown},
    {"rxvt", "Alt-Insert", "\x1b\x1b[2~", ScanAltInsert},
    {"rxvt", "Alt-Delete", "\x1b\x1b[3~", ScanAltDelete},
    {"rxvt", "Alt-F1", "\x1b\x1b[11~", ScanAltF1},
    {"rxvt", "Alt-F10", "\x1b\x1b[21~", ScanAltF10},
    {"rxvt", "Alt-F11", "\x1b\x1b[23~", ScanAltF11},
    {"rxvt", "Alt-F12", "\x1b\x1b[24~", ScanAltF12},
    {"rxvt", "Alt-Shift-Up is Alt-Up", "\x1b\x1b[a", ScanAltUp},
    {"rxvt", "Alt-Ctrl-Left is Alt-Left", "\x1b\x1bOd", ScanAltLeft},
    {"rxvt", "Alt-Shift-F3 is Alt-F3", "\x1b\x1b[25~", ScanAltF3},
    {"rxvt", "Alt-Ctrl-F2 is Alt-F2", "\x1b\x1b[12^", ScanAltF2},
    {"rxvt", "Alt-Shift-F11 is Alt-F11", "\x1b\x1b[23$", ScanAltF11},
};
INSTANTIATE_TEST_SUITE_P(Rxvt, FamilyKeys, testing::ValuesIn(Rxvt));

// The Linux console (its default keymap and terminfo "linux"): F1..F5 are
// CSI [ A..E, Home and End 1~ and 4~; Shift-F1..F10 send F11..F20 as rxvt does,
// with the same reading of Shift-F1 and F2. Alt with a function key or an arrow
// changes consoles, and Ctrl adds nothing, so only the plain and shifted keys reach
// a program.
const FamilyKey LinuxConsole[] = {
    {"linux", "Up", "\x1b[A", ScanUp},
    {"linux", "Right", "\x1b[C", ScanRight},
    {"linux", "Home", "\x1b[1~", ScanHome},
    {"linux", "End", "\x1b[4~", ScanEnd},
    {"linux", "Insert", "\x1b[2~", ScanInsert},
    {"linux", "Page Down", "\x1b[6~", ScanPageDown},
    {"linux", "F1", "\x1b[[A", ScanF1},
    {"linux", "F2", "\x1b[[B", ScanF2},
    {"linux", "F3", "\x1b[[C", ScanF3},
    {"linux", "F4", "\x1b[[D", ScanF4},
    {"linux", "F5", "\x1b[[E", ScanF5},
    {"linux", "F6", "\x1b[17~", ScanF6},
    {"linux", "F10", "\x1b[21~", ScanF10},
    {"linux", "F11", "\x1b[23~", ScanF11},
    {"linux", "F12", "\x1b[24~", ScanF12},
    {"linux", "Shift-F1 is F11", "\x1b[23~", ScanF11},
    {"linux", "Shift-F3", "\x1b[25~", ScanShiftF3},
    {"linux", "Shift-F6", "\x1b[29~", ScanShiftF6},
    {"linux", "Shift-F10", "\x1b[34~", ScanShiftF10},
    {"linux", "Alt-F1 with a Meta keymap", "\x1b\x1b[[A", ScanAltF1},
};
INSTANTIATE_TEST_SUITE_P(LinuxConsole, FamilyKeys, testing::ValuesIn(LinuxConsole));

// tmux (TERM tmux-256color) and GNU screen (TERM screen), in an xterm under Xvfb:
// their own forms are Home 1~, End 4~ and SS3 F1..F4; modified keys come in
// xterm's "1;m" form, which tmux makes itself and screen passes on from the
// terminal outside, so under screen in rxvt Alt-Up is rxvt's ESC ESC [ A.
const FamilyKey ScreenTmux[] = {
    {"screen/tmux", "Up", "\x1b[A", ScanUp},
    {"screen/tmux", "Down, application mode", "\x1bOB", ScanDown},
    {"screen/tmux", "Home", "\x1b[1~", ScanHome},
    {"screen/tmux", "End", "\x1b[4~", ScanEnd},
    {"screen/tmux", "Page Up", "\x1b[5~", ScanPageUp},
    {"screen/tmux", "F1", "\x1bOP", ScanF1},
    {"screen/tmux", "F5", "\x1b[15~", ScanF5},
    {"screen/tmux", "F12", "\x1b[24~", ScanF12},
    {"screen/tmux", "Shift-Tab", "\x1b[Z", ScanTab},
    {"screen/tmux", "Shift-Left", "\x1b[1;2D", ScanLeft},
    {"screen/tmux", "Shift-End", "\x1b[1;2F", ScanEnd},
    {"screen/tmux", "Shift-F2", "\x1b[1;2Q", ScanShiftF2},
    {"screen/tmux", "Shift-F12", "\x1b[24;2~", ScanShiftF12},
    {"screen/tmux", "Ctrl-Left", "\x1b[1;5D", ScanCtrlLeft},
    {"screen/tmux", "Ctrl-Home", "\x1b[1;5H", ScanCtrlHome},
    {"screen/tmux", "Ctrl-Page Down", "\x1b[6;5~", ScanCtrlPageDown},
    {"screen/tmux", "Ctrl-F3", "\x1b[1;5R", ScanCtrlF3},
    {"screen/tmux", "Ctrl-F10", "\x1b[21;5~", ScanCtrlF10},
    {"screen/tmux", "Alt-Up", "\x1b[1;3A", ScanAltUp},
    {"screen/tmux", "Alt-End", "\x1b[1;3F", ScanAltEnd},
    {"screen/tmux", "Alt-Page Up", "\x1b[5;3~", ScanAltPageUp},
    {"screen/tmux", "Alt-Delete", "\x1b[3;3~", ScanAltDelete},
    {"screen/tmux", "Alt-F1", "\x1b[1;3P", ScanAltF1},
    {"screen/tmux", "Alt-F12", "\x1b[24;3~", ScanAltF12},
    {"screen/tmux", "Alt-Up from rxvt through screen", "\x1b\x1b[A", ScanAltUp},
};
INSTANTIATE_TEST_SUITE_P(ScreenTmux, FamilyKeys, testing::ValuesIn(ScreenTmux));

// The VT220 (terminfo "vt220"): PF1..PF4 are F1..F4; Find and Select (1~, 4~)
// stand where Home and End are in the other families and are read as those. Its
// F13..F20 (25~..34~, Help and Do among them) are rxvt's and the console's
// Shift-F3..F10 and read as those: a PC has no F13.
const FamilyKey Vt220[] = {
    {"vt220", "Up", "\x1b[A", ScanUp},
    {"vt220", "Left, application mode", "\x1bOD", ScanLeft},
    {"vt220", "Find is Home", "\x1b[1~", ScanHome},
    {"vt220", "Select is End", "\x1b[4~", ScanEnd},
    {"vt220", "Insert Here", "\x1b[2~", ScanInsert},
    {"vt220", "Remove", "\x1b[3~", ScanDelete},
    {"vt220", "Prev Screen", "\x1b[5~", ScanPageUp},
    {"vt220", "Next Screen", "\x1b[6~", ScanPageDown},
    {"vt220", "PF1 is F1", "\x1bOP", ScanF1},
    {"vt220", "PF4 is F4", "\x1bOS", ScanF4},
    {"vt220", "F6", "\x1b[17~", ScanF6},
    {"vt220", "F10", "\x1b[21~", ScanF10},
    {"vt220", "F11", "\x1b[23~", ScanF11},
    {"vt220", "F12", "\x1b[24~", ScanF12},
    {"vt220", "F13 is Shift-F3", "\x1b[25~", ScanShiftF3},
    {"vt220", "Help (F15) is Shift-F5", "\x1b[28~", ScanShiftF5},
    {"vt220", "Do (F16) is Shift-F6", "\x1b[29~", ScanShiftF6},
    {"vt220", "F20 is Shift-F10", "\x1b[34~", ScanShiftF10},
};
INSTANTIATE_TEST_SUITE_P(Vt220, FamilyKeys, testing::ValuesIn(Vt220));

TEST(KeyDecoder, EscapeBeforeAMouseReportIsJustTheReport) {
    const char* reports[] = {"\x1b\x1b[<0;10;5M", "\x1b\x1b[M !!"};
    for (const char* s : reports) {
        DecodeResult r = decode(s);
        ASSERT_EQ(r.Status, DecodeStatus::Ok) << visible(s);
        EXPECT_TRUE(r.Event.IsMouse) << visible(s);
        EXPECT_EQ(r.Event.Action, MouseAction::LeftPress) << visible(s);
        EXPECT_EQ(r.Consumed, static_cast<int>(strlen(s))) << visible(s);
    }
}

struct ReplyCase {
    const char* Name;
    std::string Bytes;
    uint8_t Marker;
    uint8_t Final;
};

// Answers to the terminal's questions: device attributes (the primary answer of
// rxvt-unicode and tmux, then xterm's long one), the secondary one, a mode report.
const ReplyCase Replies[] = {
    {"primary device attributes", "\x1b[?1;2c", '?', 'c'},
    {"xterm's primary device attributes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", '?', 'c'},
    {"secondary device attributes", "\x1b[>41;330;0c", '>', 'c'},
    {"mode report", "\x1b[?2004;2$y", '?', 'y'},
    {"tertiary marker", "\x1b[=1c", '=', 'c'},
};

TEST(KeyDecoder, TerminalRepliesAreRepliesAndNoKeys) {
    for (const ReplyCase& c : Replies) {
        const std::string then_key = c.Bytes + "A";
        DecodeResult r = decode(then_key);
        ASSERT_EQ(r.Status, DecodeStatus::Ok) << c.Name;
        EXPECT_TRUE(r.Event.IsReply) << c.Name;
        EXPECT_FALSE(r.Event.IsMouse) << c.Name;
        EXPECT_EQ(r.Consumed, static_cast<int>(c.Bytes.size())) << c.Name;
        EXPECT_EQ(r.Event.ReplyMarker, c.Marker) << c.Name;
        EXPECT_EQ(r.Event.ReplyFinal, c.Final) << c.Name;
        for (size_t n = 1; n < c.Bytes.size(); ++n)
            EXPECT_EQ(decode(c.Bytes.substr(0, n)).Status, DecodeStatus::NeedMore) << c.Name << " prefix " << n;
    }
    // An Escape typed just before the answer stays the Escape key.
    DecodeResult escape = decode("\x1b\x1b[?1;2c");
    ASSERT_EQ(escape.Status, DecodeStatus::Ok);
    EXPECT_FALSE(escape.Event.IsReply);
    EXPECT_EQ(escape.Consumed, 1);
    EXPECT_EQ(escape.Event.Character, 0x1B);
    EXPECT_EQ(escape.Event.Scan, ScanEscape);
    // A cursor position report has no marker: it reads as the F3 key of its shape.
    DecodeResult position = decode("\x1b[1;5R");
    ASSERT_EQ(position.Status, DecodeStatus::Ok);
    EXPECT_FALSE(position.Event.IsReply);
    EXPECT_EQ(position.Event.Scan, ScanCtrlF3);
}

struct MouseCase {
    const char* Name;
    std::string Bytes;
    MouseAction Action;
    int Column;
    int Row;
};

void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.Name; }

class MouseTable : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseTable, DecodesPressesAndPositions) {
    const MouseCase& c = GetParam();
    DecodeResult r = decode(c.Bytes);
    ASSERT_EQ(r.Status, DecodeStatus::Ok) << c.Name;
    EXPECT_TRUE(r.Event.IsMouse) << c.Name;
    EXPECT_EQ(r.Consumed, static_cast<int>(c.Bytes.size())) << c.Name;
    EXPECT_EQ(r.Event.Action, c.Action) << c.Name;
    EXPECT_EQ(r.Event.Column, c.Column) << c.Name;
    EXPECT_EQ(r.Event.Row, c.Row) << c.Name;
}

const MouseCase Mice[] = {
    {"SGR left press", "\x1b[<0;10;5M", MouseAction::LeftPress, 10, 5},
    {"SGR right press", "\x1b[<2;80;25M", MouseAction::RightPress, 80, 25},
    {"SGR left release", "\x1b[<0;10;5m", MouseAction::Release, 10, 5},
    {"SGR middle press", "\x1b[<1;3;4M", MouseAction::MiddlePress, 3, 4},
    {"SGR wheel up", "\x1b[<64;3;4M", MouseAction::Other, 3, 4},
    {"SGR wheel down", "\x1b[<65;3;4M", MouseAction::Other, 3, 4},
    {"SGR motion with left held", "\x1b[<32;7;8M", MouseAction::Other, 7, 8},
    {"SGR ctrl-left press", "\x1b[<16;120;40M", MouseAction::LeftPress, 120, 40},
    {"X10 left press", "\x1b[M !!", MouseAction::LeftPress, 1, 1},
    {"X10 right press", "\x1b[M\"p9", MouseAction::RightPress, 80, 25},
    {"X10 release", "\x1b[M#**", MouseAction::Release, 10, 10},
    {"X10 wheel", "\x1b[M`**", MouseAction::Other, 10, 10},
};

INSTANTIATE_TEST_SUITE_P(Mouse, MouseTable, testing::ValuesIn(Mice));

}  // namespace

namespace {

// The decoder over a stream, as the terminal input drives it: bytes arrive in
// pieces and are decoded as far as they go; pause() is the escape wait running
// out, which settles what is still open. Events are kept in a readable form.
struct Stream {
    DecoderState State{};
    std::string Buffer;
    std::vector<std::string> Events;

    void decode(bool settled) {
        while (!Buffer.empty()) {
            DecodeResult r = decode_stream(State, reinterpret_cast<const uint8_t*>(Buffer.data()),
                                           static_cast<int>(Buffer.size()), settled, Options);
            if (r.Status == DecodeStatus::NeedMore) return;
            ASSERT_GE(r.Consumed, 1);
            ASSERT_LE(r.Consumed, static_cast<int>(Buffer.size()));
            if (r.Status == DecodeStatus::Ok) Events.push_back(name(r.Event));
            Buffer.erase(0, static_cast<size_t>(r.Consumed));
        }
    }
    void arrive(const std::string& bytes) {
        Buffer += bytes;
        decode(false);
    }
    void pause() { decode(true); }

    static std::string name(const InputEvent& e) {
        char text[32];
        if (e.IsReply) snprintf(text, sizeof text, "reply %c%c", e.ReplyMarker, e.ReplyFinal);
        else if (e.IsMouse) snprintf(text, sizeof text, "mouse %d at %d,%d", static_cast<int>(e.Action), e.Column, e.Row);
        else if (e.Character >= 0x20 && e.Character < 0x7F) snprintf(text, sizeof text, "'%c'", e.Character);
        else snprintf(text, sizeof text, "%02X/%02X", e.Character, e.Scan);
        return text;
    }
};

std::vector<std::string> events_of(const std::string& bytes) {
    Stream s;
    s.arrive(bytes);
    s.pause();
    return s.Events;
}

const std::string Escape = "1B/01", AltBracket = "00/1A", AltO = "00/18";

// A slow link parts a sequence after any byte, for longer than the escape wait:
// what came first is settled, and the rest, when it comes, is still the key.
// Only Escape, or Alt-[ or Alt-O for ESC [ and ESC O, may come before it.
TEST(KeyStream, ASequencePartedByAPauseIsStillItsKeyAndNeverLetters) {
    const std::string sequences[] = {"\x1b[C", "\x1bOC", "\x1b[D", "\x1b[15~", "\x1b[1;5D", "\x1b[[A",
                                     "\x1b[<0;45;21M", "\x1b[M !!", "\x1b[?1;2c"};
    for (const std::string& whole : sequences) {
        const std::vector<std::string> expected = events_of(whole);
        ASSERT_EQ(expected.size(), 1u) << visible(whole);
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            Stream s;
            s.arrive(whole.substr(0, cut));
            s.pause();
            s.arrive(whole.substr(cut));
            s.pause();
            const std::string what = visible(whole.substr(0, cut)) + " | pause | " + visible(whole.substr(cut));
            ASSERT_FALSE(s.Events.empty()) << what;
            EXPECT_EQ(s.Events.back(), expected[0]) << what;
            for (size_t i = 0; i + 1 < s.Events.size(); ++i)
                EXPECT_TRUE(s.Events[i] == Escape || s.Events[i] == AltBracket || s.Events[i] == AltO)
                    << what << ": event " << s.Events[i];
        }
    }
    // Parted twice: ESC, then '[' alone, then C.
    Stream twice;
    for (const char* piece : {"\x1b", "[", "C"}) {
        twice.arrive(piece);
        twice.pause();
    }
    EXPECT_EQ(twice.Events, (std::vector<std::string>{Escape, "00/4D"}));
}

TEST(KeyStream, WhatFollowsALoneEscapeAndIsNoSequenceIsReadOnItsOwn) {
    struct After {
        const char* Bytes;
        std::vector<std::string> Events;
    };
    const After cases[] = {
        {"a", {"'a'"}},               // not Alt-A
        {"\x1b[C", {"00/4D"}},        // a whole key of its own
        {"\r", {"0D/1C"}},
        {"[99~x", {"'x'"}},           // an unknown sequence is dropped whole, as ever
        {"[1\x03", {"03/2E"}},        // broken by a control byte
    };
    for (const After& c : cases) {
        Stream s;
        s.arrive("\x1b");
        s.pause();
        s.arrive(c.Bytes);
        s.pause();
        std::vector<std::string> expected = {Escape};
        expected.insert(expected.end(), c.Events.begin(), c.Events.end());
        EXPECT_EQ(s.Events, expected) << visible(c.Bytes);
    }
}

// Bracketed paste: nothing between the markers is a key, wherever the reads
// part the text and the markers, and keys after the end marker are keys.
TEST(KeyStream, APasteIsDroppedWholeHoweverItIsParted) {
    const std::string pastes[] = {"xabc", "a hello", "\x1b[C\x1b", "[201", "\x1b[201\x1b[20~", ""};
    for (const std::string& text : pastes) {
        const std::string whole = "\x1b[200~" + text + "\x1b[201~" + "q";
        EXPECT_EQ(events_of(whole), (std::vector<std::string>{"'q'"})) << visible(whole);
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            for (bool pause_between : {false, true}) {
                Stream s;
                s.arrive(whole.substr(0, cut));
                if (pause_between) s.pause();
                s.arrive(whole.substr(cut));
                s.pause();
                std::vector<std::string> expected = {"'q'"};
                if (pause_between && cut == 1) expected.insert(expected.begin(), Escape);
                if (pause_between && cut == 2) expected.insert(expected.begin(), AltBracket);
                EXPECT_EQ(s.Events, expected) << visible(whole.substr(0, cut)) << (pause_between ? " | pause | " : " | ")
                                              << visible(whole.substr(cut));
            }
        }
        Stream bytewise;
        for (char b : whole) {
            bytewise.arrive(std::string(1, b));
            bytewise.pause();
        }
        EXPECT_EQ(bytewise.Events.back(), "'q'") << visible(whole);
        for (size_t i = 0; i + 1 < bytewise.Events.size(); ++i)
            EXPECT_TRUE(bytewise.Events[i] == Escape || bytewise.Events[i] == AltBracket) << visible(whole);
    }
    // Without its end marker a paste goes on (the terminal input ends it after a quiet).
    Stream open;
    open.arrive("\x1b[200~xabc");
    open.pause();
    open.arrive("x");
    open.pause();
    EXPECT_TRUE(open.Events.empty());
    EXPECT_TRUE(open.State.InPaste);
}

}  // namespace
