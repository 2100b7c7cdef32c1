// The key decoder: terminal byte sequences to BIOS (character, scan code) pairs and mouse events.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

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
    {"Escape Escape is Alt-Escape", "\x1b\x1b", 0, 1},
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
                               "\x1b[M !!", "\xe2\x94\x80"};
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
    const char* unknown[] = {"\x1b[99~", "\x1b[?1;2c", "\x1b[200~", "\x1bOz", "\x1b[[Z", "\x1b[E"};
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
    {"SGR left release", "\x1b[<0;10;5m", MouseAction::Other, 10, 5},
    {"SGR middle press", "\x1b[<1;3;4M", MouseAction::Other, 3, 4},
    {"SGR wheel up", "\x1b[<64;3;4M", MouseAction::Other, 3, 4},
    {"SGR wheel down", "\x1b[<65;3;4M", MouseAction::Other, 3, 4},
    {"SGR motion with left held", "\x1b[<32;7;8M", MouseAction::Other, 7, 8},
    {"SGR ctrl-left press", "\x1b[<16;120;40M", MouseAction::LeftPress, 120, 40},
    {"X10 left press", "\x1b[M !!", MouseAction::LeftPress, 1, 1},
    {"X10 right press", "\x1b[M\"p9", MouseAction::RightPress, 80, 25},
    {"X10 release", "\x1b[M#**", MouseAction::Other, 10, 10},
    {"X10 wheel", "\x1b[M`**", MouseAction::Other, 10, 10},
};

INSTANTIATE_TEST_SUITE_P(Mouse, MouseTable, testing::ValuesIn(Mice));

}  // namespace
