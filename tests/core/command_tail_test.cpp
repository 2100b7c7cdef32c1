// The command tail and the two FCBs that run_command hands the interpreter, and
// the parse-name rule that fills the FCBs.
#include <gtest/gtest.h>

#include <string>

#include "core/launch/command.h"
#include "core/dos/parse_name.h"
#include "tests/core/fixture.h"
#include "tests/core/parse_name_cases.h"

namespace {

class Command : public SimTest {
protected:
    // Runs command and returns the one exec record it made.
    const sim::ExecRecord& run_one(const std::string& command) {
        run_command(reinterpret_cast<const uint8_t*>(command.data()), static_cast<int16_t>(command.size()));
        EXPECT_EQ(pc().Execs.size(), 1u);
        return pc().Execs.back();
    }
};

std::string name_of(const std::array<uint8_t, 37>& fcb) { return std::string(fcb.begin() + 1, fcb.begin() + 12); }

TEST_F(Command, TailIsSlashCAndTheCommandUnchanged) {
    const sim::ExecRecord& edit = run_one("EDIT");
    EXPECT_EQ(edit.Path, "C:\\COMMAND.COM");
    EXPECT_TRUE(edit.Ran);
    std::vector<uint8_t> tail = {8, ' ', '/', 'C', ' ', 'E', 'D', 'I', 'T', 0x0D};
    EXPECT_EQ(edit.Tail, tail);
    EXPECT_EQ(name_of(edit.Fcb1), "EDIT       ");
    EXPECT_EQ(name_of(edit.Fcb2), "           ");
}

// A page's 30-byte command field: the blanks and zero bytes behind the text
// are padding and reach neither the tail nor the FCBs; blanks and zero bytes
// inside the command stay.
TEST_F(Command, PaddingOfTheFieldIsLeftOut) {
    const std::string blank = "           ";
    const struct {
        std::string Text;  // the command before its padding
        std::string Padding;
        std::string Fcb1, Fcb2;
    } cases[] = {
        {"game", std::string(26, ' '), "GAME       ", blank},
        {"ARGS hello", std::string(20, ' '), "ARGS       ", "HELLO      "},
        {"ECHO hello> OUT.TXT", std::string(11, ' '), "ECHO       ", "HELLO      "},
        {"COPY A.TXT B.TXT", std::string(14, '\0'), "COPY       ", "A       TXT"},
        {"RUN  A  B", std::string(" \0 \0 ", 5) + std::string(16, '\0'), "RUN        ", "A          "},
        {std::string("X\0 Y", 4), std::string(26, ' '), "X          ", blank},
        {"", std::string(30, ' '), blank, blank},  // an entry of blanks runs " /C " alone
        {"", std::string(30, '\0'), blank, blank},
    };
    for (const auto& c : cases) {
        const std::string field = c.Text + c.Padding;
        ASSERT_EQ(field.size(), 30u);
        pc().Execs.clear();
        const sim::ExecRecord& run = run_one(field);
        const std::string text = " /C " + c.Text;
        std::vector<uint8_t> tail = {static_cast<uint8_t>(text.size())};
        tail.insert(tail.end(), text.begin(), text.end());
        tail.push_back(0x0D);
        EXPECT_EQ(run.Tail, tail) << c.Text;
        EXPECT_EQ(name_of(run.Fcb1), c.Fcb1) << c.Text;
        EXPECT_EQ(name_of(run.Fcb2), c.Fcb2) << c.Text;
    }
}

TEST_F(Command, EmptyCommandStartsAnInteractiveInterpreter) {
    const sim::ExecRecord& shell = run_one("");
    EXPECT_EQ(shell.Tail, (std::vector<uint8_t>{0x00, 0x0D}));
    EXPECT_EQ(name_of(shell.Fcb1), "           ");
    EXPECT_EQ(shell.Fcb1[0], 0);
    EXPECT_EQ(name_of(shell.Fcb2), "           ");
}

TEST_F(Command, FcbsHoldTheFirstTwoNames) {
    const sim::ExecRecord& copy = run_one("COPY A.TXT B.TXT");
    std::array<uint8_t, 37> fcb1{}, fcb2{};
    std::string name1 = "COPY       ", name2 = "A       TXT";
    std::copy(name1.begin(), name1.end(), fcb1.begin() + 1);
    std::copy(name2.begin(), name2.end(), fcb2.begin() + 1);
    EXPECT_EQ(copy.Fcb1, fcb1);
    EXPECT_EQ(copy.Fcb2, fcb2);
}

// Both FCBs, as the launcher fills them, for every case measured in DOS.
TEST(ParseName, MatchesWhatDosMeasured) {
    for (const parse_name_cases::Case& c : parse_name_cases::Cases) {
        std::string text = std::string(c.Text) + "\r";
        const uint8_t* at = reinterpret_cast<const uint8_t*>(text.data());
        for (const parse_name_cases::Fcb& want : {c.First, c.Second}) {
            uint8_t fcb[37];
            for (uint8_t& b : fcb) b = 0xAA;
            const uint8_t* stop = parse_name_portable(at, fcb);
            const char* which = &want == &c.First ? " (first FCB)" : " (second FCB)";
            EXPECT_EQ(fcb[0], want.Drive) << c.Text << which;
            EXPECT_EQ(std::string(fcb + 1, fcb + 12), want.Name) << c.Text << which;
            EXPECT_EQ(stop - at, want.Used) << c.Text << which;
            EXPECT_EQ(fcb[12], 0xAA) << "only drive, name and extension are written";
            at = stop;
        }
    }
}

// Where DOSBox is not followed (see parse_name_cases.h): DOS's documented rule.
TEST(ParseName, PassesOverTheRestOfAFieldAndEndsAtABackslash) {
    const parse_name_cases::Case cases[] = {
        {"ab*x.t*", {0, "AB??????T??", 7}, {0, parse_name_cases::Blank, 0}},
        {"A*B.C D", {0, "A???????C  ", 5}, {0, "D          ", 2}},
        {"LONGFILENAME.TEXT/x", {0, "LONGFILETEX", 17}, {0, parse_name_cases::Blank, 0}},
        {"ABCDEFGHI.TXT Y", {0, "ABCDEFGHTXT", 13}, {0, "Y          ", 2}},
        {"C:\\GAMES\\PLAY", {3, parse_name_cases::Blank, 2}, {0, parse_name_cases::Blank, 0}},
    };
    for (const parse_name_cases::Case& c : cases) {
        std::string text = std::string(c.Text) + "\r";
        uint8_t first[37], second[37];
        const uint8_t* at = reinterpret_cast<const uint8_t*>(text.data());
        const uint8_t* stop = parse_name_portable(at, first);
        const uint8_t* end = parse_name_portable(stop, second);
        EXPECT_EQ(first[0], c.First.Drive) << c.Text;
        EXPECT_EQ(std::string(first + 1, first + 12), c.First.Name) << c.Text;
        EXPECT_EQ(stop - at, c.First.Used) << c.Text;
        EXPECT_EQ(std::string(second + 1, second + 12), c.Second.Name) << c.Text;
        EXPECT_EQ(end - stop, c.Second.Used) << c.Text;
    }
}

}  // namespace
