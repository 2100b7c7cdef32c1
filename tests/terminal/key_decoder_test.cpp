// The key decoder: terminal byte sequences to BIOS (character, scan code) pairs and mouse events.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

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
    {"a", "a", 'a', 0x1E},
    {"A", "A", 'A', 0x1E},
    {"x", "x", 'x', 0x2D},
    {"q", "q", 'q', 0x10},
    {"bang", "!", '!', 0x02},
    {"one", "1", '1', 0x02},
    {"zero", "0", '0', 0x0B},
    {"space", " ", ' ', 0x39},
    {"tilde", "~", '~', 0x29},
    {"slash", "/", '/', 0x35},
    {"question", "?", '?', 0x35},
    {"bracket", "[", '[', 0x1A},
    {"Enter", "\r", 0x0D, 28},
    {"Tab", "\t", 0x09, 15},
    {"Backspace DEL", "\x7f", 0x08, 14},
    {"Ctrl-H", "\x08", 0x08, 0x23},
    {"Ctrl-C", "\x03", 0x03, 0x2E},
    {"Ctrl-A", "\x01", 0x01, 0x1E},
    {"Ctrl-Z", "\x1a", 0x1A, 0x2C},
    {"Ctrl-backslash", "\x1c", 0x1C, 0x2B},
    {"NUL is Ctrl-2", std::string(1, '\0'), 0, 3},
    {"Up", "\x1b[A", 0, 72},
    {"Down", "\x1b[B", 0, 80},
    {"Right", "\x1b[C", 0, 77},
    {"Left", "\x1b[D", 0, 75},
    {"Home CSI H", "\x1b[H", 0, 71},
    {"End CSI F", "\x1b[F", 0, 79},
    {"Home SS3", "\x1bOH", 0, 71},
    {"Up SS3", "\x1bOA", 0, 72},
    {"Home 1~", "\x1b[1~", 0, 71},
    {"Insert", "\x1b[2~", 0, 82},
    {"Delete", "\x1b[3~", 0, 83},
    {"End 4~", "\x1b[4~", 0, 79},
    {"Page Up", "\x1b[5~", 0, 73},
    {"Page Down", "\x1b[6~", 0, 81},
    {"Shift-Right acts plain", "\x1b[1;2C", 0, 77},
    {"Shift-Left rxvt acts plain", "\x1b[d", 0, 75},
    {"Ctrl-Left", "\x1b[1;5D", 0, 115},
    {"Ctrl-Right", "\x1b[1;5C", 0, 116},
    {"Ctrl-End", "\x1b[1;5F", 0, 117},
    {"Ctrl-Page Down", "\x1b[6;5~", 0, 118},
    {"Ctrl-Home", "\x1b[1;5H", 0, 119},
    {"Ctrl-Page Up", "\x1b[5;5~", 0, 132},
    {"Ctrl-Left rxvt", "\x1bOd", 0, 115},
    {"Ctrl-Page Up rxvt", "\x1b[5^", 0, 132},
    {"F1 SS3", "\x1bOP", 0, 59},
    {"F4 SS3", "\x1bOS", 0, 62},
    {"F1 Linux console", "\x1b[[A", 0, 59},
    {"F5 Linux console", "\x1b[[E", 0, 63},
    {"F1 11~", "\x1b[11~", 0, 59},
    {"F5", "\x1b[15~", 0, 63},
    {"F6", "\x1b[17~", 0, 64},
    {"F10", "\x1b[21~", 0, 68},
    {"F11", "\x1b[23~", 0, 133},
    {"F12", "\x1b[24~", 0, 134},
    {"Shift-F1", "\x1b[1;2P", 0, 84},
    {"Shift-F10", "\x1b[21;2~", 0, 93},
    {"Ctrl-F1", "\x1b[1;5P", 0, 94},
    {"Ctrl-F10", "\x1b[21;5~", 0, 103},
    {"Alt-F1", "\x1b[1;3P", 0, 104},
    {"Alt-F10", "\x1b[21;3~", 0, 113},
    {"Ctrl-Alt-F1 counts as Alt", "\x1b[1;7P", 0, 104},
    {"Shift-F11", "\x1b[23;2~", 0, 135},
    {"Shift-F12", "\x1b[24;2~", 0, 136},
    {"Ctrl-F11", "\x1b[23;5~", 0, 137},
    {"Ctrl-F12", "\x1b[24;5~", 0, 138},
    {"Alt-F11", "\x1b[23;3~", 0, 139},
    {"Alt-F12", "\x1b[24;3~", 0, 140},
    {"Shift-F3 SS3 with modifier", "\x1bO2R", 0, 86},
    {"Shift-Tab", "\x1b[Z", 0, 15},
    {"Alt-X", "\x1bx", 0, 45},
    {"Alt-shift-X", "\x1bX", 0, 45},
    {"Alt-A", "\x1b" "a", 0, 0x1E},
    {"Alt-1", "\x1b" "1", 0, 120},
    {"Alt-9", "\x1b" "9", 0, 128},
    {"Alt-0", "\x1b" "0", 0, 129},
    {"Alt-minus", "\x1b-", 0, 130},
    {"Alt-equals", "\x1b=", 0, 131},
    {"Alt-Backspace", "\x1b\x7f", 0, 14},
    {"Alt-Enter", "\x1b\r", 0, 28},
    {"UTF-8 e acute is code page byte 82h", "\xc3\xa9", 0x82, 0},
    {"UTF-8 box line", "\xe2\x94\x80", 0xC4, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, testing::ValuesIn(Keys));

TEST(KeyDecoder, BackspaceSendingCtrlHIsBackspaceWhenTerminfoSaysSo) {
    DecodeResult r = decode("\x08", false, DecoderOptions{true, true});
    ASSERT_EQ(r.Status, DecodeStatus::Ok);
    EXPECT_EQ(r.Event.Character, 0x08);
    EXPECT_EQ(r.Event.Scan, 14);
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
    EXPECT_EQ(lone.Event.Scan, 1);

    DecodeResult alt_bracket = decode("\x1b[", true);  // Alt-[ sends what starts a sequence
    ASSERT_EQ(alt_bracket.Status, DecodeStatus::Ok);
    EXPECT_EQ(alt_bracket.Event.Character, 0);
    EXPECT_EQ(alt_bracket.Event.Scan, 0x1A);

    DecodeResult alt_o = decode("\x1bO", true);
    ASSERT_EQ(alt_o.Status, DecodeStatus::Ok);
    EXPECT_EQ(alt_o.Event.Scan, 0x18);

    DecodeResult broken = decode("\x1b[1;", true);
    EXPECT_EQ(broken.Status, DecodeStatus::Reject);
    EXPECT_EQ(broken.Consumed, 4);

    // ESC ESC waits, as a sequence may follow; alone it is Alt-Escape.
    EXPECT_EQ(decode("\x1b\x1b").Status, DecodeStatus::NeedMore);
    DecodeResult alt_escape = decode("\x1b\x1b", true);
    ASSERT_EQ(alt_escape.Status, DecodeStatus::Ok);
    EXPECT_EQ(alt_escape.Consumed, 2);
    EXPECT_EQ(alt_escape.Event.Character, 0);
    EXPECT_EQ(alt_escape.Event.Scan, 1);
    DecodeResult then_x = decode("\x1b\x1bx");  // no sequence follows: no wait
    ASSERT_EQ(then_x.Status, DecodeStatus::Ok);
    EXPECT_EQ(then_x.Consumed, 2);
    EXPECT_EQ(then_x.Event.Scan, 1);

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
    EXPECT_EQ(r.Event.Scan, 75);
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
    {"xterm", "Up", "\x1b[A", 0x48},
    {"xterm", "Up, application mode", "\x1bOA", 0x48},
    {"xterm", "Left", "\x1b[D", 0x4B},
    {"xterm", "Home", "\x1b[H", 0x47},
    {"xterm", "End, application mode", "\x1bOF", 0x4F},
    {"xterm", "Page Down", "\x1b[6~", 0x51},
    {"xterm", "Insert", "\x1b[2~", 0x52},
    {"xterm", "F1", "\x1bOP", 0x3B},
    {"xterm", "F4", "\x1bOS", 0x3E},
    {"xterm", "F5", "\x1b[15~", 0x3F},
    {"xterm", "F12", "\x1b[24~", 0x86},
    {"xterm", "Shift-Up", "\x1b[1;2A", 0x48},
    {"xterm", "Shift-Home", "\x1b[1;2H", 0x47},
    {"xterm", "Shift-Delete", "\x1b[3;2~", 0x53},
    {"xterm", "Shift-F1", "\x1b[1;2P", 0x54},
    {"xterm", "Shift-F3", "\x1b[1;2R", 0x56},
    {"xterm", "Shift-F5", "\x1b[15;2~", 0x58},
    {"xterm", "Shift-F10", "\x1b[21;2~", 0x5D},
    {"xterm", "Shift-F11", "\x1b[23;2~", 0x87},
    {"xterm", "Ctrl-Up", "\x1b[1;5A", 0x8D},
    {"xterm", "Ctrl-Down", "\x1b[1;5B", 0x91},
    {"xterm", "Ctrl-Home", "\x1b[1;5H", 0x77},
    {"xterm", "Ctrl-End", "\x1b[1;5F", 0x75},
    {"xterm", "Ctrl-Page Up", "\x1b[5;5~", 0x84},
    {"xterm", "Ctrl-Insert", "\x1b[2;5~", 0x92},
    {"xterm", "Ctrl-Delete", "\x1b[3;5~", 0x93},
    {"xterm", "Ctrl-F1", "\x1b[1;5P", 0x5E},
    {"xterm", "Ctrl-F3", "\x1b[1;5R", 0x60},
    {"xterm", "Ctrl-F12", "\x1b[24;5~", 0x8A},
    {"xterm", "Alt-Up", "\x1b[1;3A", 0x98},
    {"xterm", "Alt-Left", "\x1b[1;3D", 0x9B},
    {"xterm", "Alt-Right", "\x1b[1;3C", 0x9D},
    {"xterm", "Alt-Down", "\x1b[1;3B", 0xA0},
    {"xterm", "Alt-Home", "\x1b[1;3H", 0x97},
    {"xterm", "Alt-End", "\x1b[1;3F", 0x9F},
    {"xterm", "Alt-Page Up", "\x1b[5;3~", 0x99},
    {"xterm", "Alt-Page Down", "\x1b[6;3~", 0xA1},
    {"xterm", "Alt-Insert", "\x1b[2;3~", 0xA2},
    {"xterm", "Alt-Delete", "\x1b[3;3~", 0xA3},
    {"xterm", "Alt-F1", "\x1b[1;3P", 0x68},
    {"xterm", "Alt-F4", "\x1b[1;3S", 0x6B},
    {"xterm", "Alt-F5", "\x1b[15;3~", 0x6C},
    {"xterm", "Alt-F10", "\x1b[21;3~", 0x71},
    {"xterm", "Alt-F11", "\x1b[23;3~", 0x8B},
    {"xterm", "Alt-F12", "\x1b[24;3~", 0x8C},
    {"xterm", "Ctrl-Shift-Up is Ctrl-Up", "\x1b[1;6A", 0x8D},
    {"xterm", "Ctrl-Shift-F1 is Ctrl-F1", "\x1b[1;6P", 0x5E},
};
INSTANTIATE_TEST_SUITE_P(Xterm, FamilyKeys, testing::ValuesIn(Xterm));

// rxvt-unicode, as it sends them under Xvfb: Home and End are 7 and 8; Shift,
// Ctrl and Ctrl-Shift turn the final "~" into "$", "^" and "@"; Shift-arrows are
// CSI a..d and Ctrl-arrows SS3 a..d; Alt puts an ESC before the whole key.
// Shift-F1..F10 are F11..F20 by number (23~ 24~ 25~ 26~ 28~ 29~ 31~..34~), so
// Shift-F1 and Shift-F2 cannot be told from F11 and F12 and come out as those;
// Ctrl-Shift-F1 (23^) likewise is Ctrl-F11.
const FamilyKey Rxvt[] = {
    {"rxvt", "Up", "\x1b[A", 0x48},
    {"rxvt", "Home", "\x1b[7~", 0x47},
    {"rxvt", "End", "\x1b[8~", 0x4F},
    {"rxvt", "Page Up", "\x1b[5~", 0x49},
    {"rxvt", "Delete", "\x1b[3~", 0x53},
    {"rxvt", "F1", "\x1b[11~", 0x3B},
    {"rxvt", "F4", "\x1b[14~", 0x3E},
    {"rxvt", "F10", "\x1b[21~", 0x44},
    {"rxvt", "F11", "\x1b[23~", 0x85},
    {"rxvt", "F12", "\x1b[24~", 0x86},
    {"rxvt", "Shift-Up", "\x1b[a", 0x48},
    {"rxvt", "Shift-Left", "\x1b[d", 0x4B},
    {"rxvt", "Shift-Home", "\x1b[7$", 0x47},
    {"rxvt", "Shift-End", "\x1b[8$", 0x4F},
    {"rxvt", "Shift-Delete", "\x1b[3$", 0x53},
    {"rxvt", "Shift-F1 is F11", "\x1b[23~", 0x85},
    {"rxvt", "Shift-F2 is F12", "\x1b[24~", 0x86},
    {"rxvt", "Shift-F3", "\x1b[25~", 0x56},
    {"rxvt", "Shift-F4", "\x1b[26~", 0x57},
    {"rxvt", "Shift-F5", "\x1b[28~", 0x58},
    {"rxvt", "Shift-F6", "\x1b[29~", 0x59},
    {"rxvt", "Shift-F7", "\x1b[31~", 0x5A},
    {"rxvt", "Shift-F8", "\x1b[32~", 0x5B},
    {"rxvt", "Shift-F9", "\x1b[33~", 0x5C},
    {"rxvt", "Shift-F10", "\x1b[34~", 0x5D},
    {"rxvt", "Shift-F11", "\x1b[23$", 0x87},
    {"rxvt", "Shift-F12", "\x1b[24$", 0x88},
    {"rxvt", "Ctrl-Up", "\x1bOa", 0x8D},
    {"rxvt", "Ctrl-Down", "\x1bOb", 0x91},
    {"rxvt", "Ctrl-Right", "\x1bOc", 0x74},
    {"rxvt", "Ctrl-Home", "\x1b[7^", 0x77},
    {"rxvt", "Ctrl-End", "\x1b[8^", 0x75},
    {"rxvt", "Ctrl-Page Down", "\x1b[6^", 0x76},
    {"rxvt", "Ctrl-Insert", "\x1b[2^", 0x92},
    {"rxvt", "Ctrl-Delete", "\x1b[3^", 0x93},
    {"rxvt", "Ctrl-F1", "\x1b[11^", 0x5E},
    {"rxvt", "Ctrl-F5", "\x1b[15^", 0x62},
    {"rxvt", "Ctrl-F10", "\x1b[21^", 0x67},
    {"rxvt", "Ctrl-F11", "\x1b[23^", 0x89},
    {"rxvt", "Ctrl-F12", "\x1b[24^", 0x8A},
    {"rxvt", "Ctrl-Shift-Home is Ctrl-Home", "\x1b[7@", 0x77},
    {"rxvt", "Ctrl-Shift-F1 is Ctrl-F11", "\x1b[23^", 0x89},
    {"rxvt", "Ctrl-Shift-F3 is Ctrl-F3", "\x1b[25^", 0x60},
    {"rxvt", "Ctrl-Shift-F10 is Ctrl-F10", "\x1b[34^", 0x67},
    {"rxvt", "Ctrl-Shift-F11 is Ctrl-F11", "\x1b[23@", 0x89},
    {"rxvt", "Alt-Up", "\x1b\x1b[A", 0x98},
    {"rxvt", "Alt-Left", "\x1b\x1b[D", 0x9B},
    {"rxvt", "Alt-Right", "\x1b\x1b[C", 0x9D},
    {"rxvt", "Alt-Down", "\x1b\x1b[B", 0xA0},
    {"rxvt", "Alt-Up, application mode", "\x1b\x1bOA", 0x98},
    {"rxvt", "Alt-Home", "\x1b\x1b[7~", 0x97},
    {"rxvt", "Alt-End", "\x1b\x1b[8~", 0x9F},
    {"rxvt", "Alt-Page Up", "\x1b\x1b[5~", 0x99},
    {"rxvt", "Alt-Page Down", "\x1b\x1b[6~", 0xA1},
    {"rxvt", "Alt-Insert", "\x1b\x1b[2~", 0xA2},
    {"rxvt", "Alt-Delete", "\x1b\x1b[3~", 0xA3},
    {"rxvt", "Alt-F1", "\x1b\x1b[11~", 0x68},
    {"rxvt", "Alt-F10", "\x1b\x1b[21~", 0x71},
    {"rxvt", "Alt-F11", "\x1b\x1b[23~", 0x8B},
    {"rxvt", "Alt-F12", "\x1b\x1b[24~", 0x8C},
    {"rxvt", "Alt-Shift-Up is Alt-Up", "\x1b\x1b[a", 0x98},
    {"rxvt", "Alt-Ctrl-Left is Alt-Left", "\x1b\x1bOd", 0x9B},
    {"rxvt", "Alt-Shift-F3 is Alt-F3", "\x1b\x1b[25~", 0x6A},
    {"rxvt", "Alt-Ctrl-F2 is Alt-F2", "\x1b\x1b[12^", 0x69},
    {"rxvt", "Alt-Shift-F11 is Alt-F11", "\x1b\x1b[23$", 0x8B},
};
INSTANTIATE_TEST_SUITE_P(Rxvt, FamilyKeys, testing::ValuesIn(Rxvt));

// The Linux console (its default keymap and terminfo "linux"): F1..F5 are
// CSI [ A..E, Home and End 1~ and 4~; Shift-F1..F10 send F11..F20 as rxvt does,
// with the same reading of Shift-F1 and F2. Alt with a function key or an arrow
// changes consoles, and Ctrl adds nothing, so only the plain and shifted keys reach
// a program.
const FamilyKey LinuxConsole[] = {
    {"linux", "Up", "\x1b[A", 0x48},
    {"linux", "Right", "\x1b[C", 0x4D},
    {"linux", "Home", "\x1b[1~", 0x47},
    {"linux", "End", "\x1b[4~", 0x4F},
    {"linux", "Insert", "\x1b[2~", 0x52},
    {"linux", "Page Down", "\x1b[6~", 0x51},
    {"linux", "F1", "\x1b[[A", 0x3B},
    {"linux", "F2", "\x1b[[B", 0x3C},
    {"linux", "F3", "\x1b[[C", 0x3D},
    {"linux", "F4", "\x1b[[D", 0x3E},
    {"linux", "F5", "\x1b[[E", 0x3F},
    {"linux", "F6", "\x1b[17~", 0x40},
    {"linux", "F10", "\x1b[21~", 0x44},
    {"linux", "F11", "\x1b[23~", 0x85},
    {"linux", "F12", "\x1b[24~", 0x86},
    {"linux", "Shift-F1 is F11", "\x1b[23~", 0x85},
    {"linux", "Shift-F3", "\x1b[25~", 0x56},
    {"linux", "Shift-F6", "\x1b[29~", 0x59},
    {"linux", "Shift-F10", "\x1b[34~", 0x5D},
    {"linux", "Alt-F1 with a Meta keymap", "\x1b\x1b[[A", 0x68},
};
INSTANTIATE_TEST_SUITE_P(LinuxConsole, FamilyKeys, testing::ValuesIn(LinuxConsole));

// tmux (TERM tmux-256color) and GNU screen (TERM screen), in an xterm under Xvfb:
// their own forms are Home 1~, End 4~ and SS3 F1..F4; modified keys come in
// xterm's "1;m" form, which tmux makes itself and screen passes on from the
// terminal outside, so under screen in rxvt Alt-Up is rxvt's ESC ESC [ A.
const FamilyKey ScreenTmux[] = {
    {"screen/tmux", "Up", "\x1b[A", 0x48},
    {"screen/tmux", "Down, application mode", "\x1bOB", 0x50},
    {"screen/tmux", "Home", "\x1b[1~", 0x47},
    {"screen/tmux", "End", "\x1b[4~", 0x4F},
    {"screen/tmux", "Page Up", "\x1b[5~", 0x49},
    {"screen/tmux", "F1", "\x1bOP", 0x3B},
    {"screen/tmux", "F5", "\x1b[15~", 0x3F},
    {"screen/tmux", "F12", "\x1b[24~", 0x86},
    {"screen/tmux", "Shift-Tab", "\x1b[Z", 0x0F},
    {"screen/tmux", "Shift-Left", "\x1b[1;2D", 0x4B},
    {"screen/tmux", "Shift-End", "\x1b[1;2F", 0x4F},
    {"screen/tmux", "Shift-F2", "\x1b[1;2Q", 0x55},
    {"screen/tmux", "Shift-F12", "\x1b[24;2~", 0x88},
    {"screen/tmux", "Ctrl-Left", "\x1b[1;5D", 0x73},
    {"screen/tmux", "Ctrl-Home", "\x1b[1;5H", 0x77},
    {"screen/tmux", "Ctrl-Page Down", "\x1b[6;5~", 0x76},
    {"screen/tmux", "Ctrl-F3", "\x1b[1;5R", 0x60},
    {"screen/tmux", "Ctrl-F10", "\x1b[21;5~", 0x67},
    {"screen/tmux", "Alt-Up", "\x1b[1;3A", 0x98},
    {"screen/tmux", "Alt-End", "\x1b[1;3F", 0x9F},
    {"screen/tmux", "Alt-Page Up", "\x1b[5;3~", 0x99},
    {"screen/tmux", "Alt-Delete", "\x1b[3;3~", 0xA3},
    {"screen/tmux", "Alt-F1", "\x1b[1;3P", 0x68},
    {"screen/tmux", "Alt-F12", "\x1b[24;3~", 0x8C},
    {"screen/tmux", "Alt-Up from rxvt through screen", "\x1b\x1b[A", 0x98},
};
INSTANTIATE_TEST_SUITE_P(ScreenTmux, FamilyKeys, testing::ValuesIn(ScreenTmux));

// The VT220 (terminfo "vt220"): PF1..PF4 are F1..F4; Find and Select (1~, 4~)
// stand where Home and End are in the other families and are read as those. Its
// F13..F20 (25~..34~, Help and Do among them) are rxvt's and the console's
// Shift-F3..F10 and read as those: a PC has no F13.
const FamilyKey Vt220[] = {
    {"vt220", "Up", "\x1b[A", 0x48},
    {"vt220", "Left, application mode", "\x1bOD", 0x4B},
    {"vt220", "Find is Home", "\x1b[1~", 0x47},
    {"vt220", "Select is End", "\x1b[4~", 0x4F},
    {"vt220", "Insert Here", "\x1b[2~", 0x52},
    {"vt220", "Remove", "\x1b[3~", 0x53},
    {"vt220", "Prev Screen", "\x1b[5~", 0x49},
    {"vt220", "Next Screen", "\x1b[6~", 0x51},
    {"vt220", "PF1 is F1", "\x1bOP", 0x3B},
    {"vt220", "PF4 is F4", "\x1bOS", 0x3E},
    {"vt220", "F6", "\x1b[17~", 0x40},
    {"vt220", "F10", "\x1b[21~", 0x44},
    {"vt220", "F11", "\x1b[23~", 0x85},
    {"vt220", "F12", "\x1b[24~", 0x86},
    {"vt220", "F13 is Shift-F3", "\x1b[25~", 0x56},
    {"vt220", "Help (F15) is Shift-F5", "\x1b[28~", 0x58},
    {"vt220", "Do (F16) is Shift-F6", "\x1b[29~", 0x59},
    {"vt220", "F20 is Shift-F10", "\x1b[34~", 0x5D},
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
    EXPECT_EQ(escape.Event.Scan, 1);
    // A cursor position report has no marker: it reads as the F3 key of its shape.
    DecodeResult position = decode("\x1b[1;5R");
    ASSERT_EQ(position.Status, DecodeStatus::Ok);
    EXPECT_FALSE(position.Event.IsReply);
    EXPECT_EQ(position.Event.Scan, 0x60);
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
