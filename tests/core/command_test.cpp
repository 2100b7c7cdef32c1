// Command execution: the interpreter search, the command tail and the FCBs, and
// the portable DOS helpers that every non-DOS platform shares.
#include <gtest/gtest.h>

#include <string>

#include "core/error_reason.h"
#include "launch/command.h"
#include "platform/common/critical_error.h"
#include "platform/common/dos_name.h"
#include "platform/common/parse_name.h"
#include "tests/core/parse_name_cases.h"
#include "tests/core/fixture.h"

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

    pc().Execs.clear();
    const sim::ExecRecord& game = run_one("game" + std::string(26, ' '));
    EXPECT_EQ(game.Tail[0], 34);
    EXPECT_EQ(game.TailText(), " /C game" + std::string(26, ' '));
    EXPECT_EQ(game.Tail.back(), 0x0D);
    EXPECT_EQ(name_of(game.Fcb1), "GAME       ");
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

TEST_F(Command, InterpreterSearch) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        const char* path;  // nullptr: no exec at all
        bool ran;
    };
    const Case cases[] = {
        {"after another entry", {"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM", true},
        {"lower case is no match", {"comspec=C:\\COMMAND.COM"}, nullptr, false},
        {"name without equals is passed over", {"COMSPEC", "COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM", true},
        {"first of two wins", {"COMSPEC=C:\\COMMAND.COM", "COMSPEC=C:\\OTHER.COM"}, "C:\\COMMAND.COM", true},
        {"short entries", {"A=1", "COMSPE", "COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM", true},
        {"empty value fails to load", {"COMSPEC="}, "", false},
        {"missing interpreter fails to load", {"COMSPEC=C:\\NONE.COM"}, "C:\\NONE.COM", false},
        {"value kept as it stands", {"COMSPEC=c:\\command.com "}, "c:\\command.com ", true},
        {"empty environment", {}, nullptr, false},
    };
    for (const Case& c : cases) {
        SetUp();
        sim::set_environment(c.environment);
        run_command(reinterpret_cast<const uint8_t*>("DIR"), 3);
        if (c.path == nullptr) {
            EXPECT_TRUE(pc().Execs.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(pc().Execs.size(), 1u) << c.name;
        EXPECT_EQ(pc().Execs[0].Path, c.path) << c.name;
        EXPECT_EQ(pc().Execs[0].Ran, c.ran) << c.name;
    }
}

TEST_F(Command, ValuesThatDoNotFitBesideTheTailAreRefused) {
    // 384 bytes hold path, zero byte and tail: " /C DIR" needs 9 of them.
    std::string fits(384 - 1 - 9, 'P'), too_long(384 - 9, 'P');
    sim::set_environment({"COMSPEC=" + fits});
    run_command(reinterpret_cast<const uint8_t*>("DIR"), 3);
    ASSERT_EQ(pc().Execs.size(), 1u);
    EXPECT_EQ(pc().Execs[0].Path, fits);
    sim::set_environment({"COMSPEC=" + too_long});
    run_command(reinterpret_cast<const uint8_t*>("DIR"), 3);
    EXPECT_EQ(pc().Execs.size(), 1u);

    std::string command(123, 'x');
    sim::set_environment({"COMSPEC=C:\\COMMAND.COM"});
    run_command(reinterpret_cast<const uint8_t*>(command.data()), 123);
    EXPECT_EQ(pc().Execs.size(), 1u) << "a command longer than 122 bytes runs nothing";
    run_command(reinterpret_cast<const uint8_t*>(command.data()), 122);
    EXPECT_EQ(pc().Execs.back().Tail[0], 126);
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

TEST(CriticalErrorMapping, RecordedCodeDecides) {
    const int16_t cases[][3] = {
        // dos code, recorded device code, reported
        {83, 1, 21}, {83, 2, 21}, {83, 3, 21}, {83, 4, 4}, {83, 12, 12}, {83, 0, 83}, {2, NoCriticalError, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(map_critical_error(c[0], c[1]), c[2]) << c[1];
}

TEST(DosName, CutsAppendsAndRefusesEmpty) {
    uint8_t out[DosNameBufferBytes + 8];
    std::string long_name(100, 'n');
    EXPECT_EQ(make_dos_name(reinterpret_cast<const uint8_t*>(long_name.data()), 100, out), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), std::string(79, 'n'));
    EXPECT_EQ(make_dos_name(reinterpret_cast<const uint8_t*>("A B "), 4, out), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "A B ");
    EXPECT_EQ(make_dos_name(reinterpret_cast<const uint8_t*>("x"), 0, out), 3);
    EXPECT_EQ(out[0], 0);
}

TEST(ErrorReason, Texts) {
    const std::pair<int16_t, const char*> cases[] = {
        {2, "file not found"}, {3, "path not found"}, {4, "too many open files"},
        {5, "access denied"},  {21, "drive not ready"}, {83, "DOS error 83"},
    };
    for (const auto& [code, text] : cases) {
        uint8_t out[ErrorReasonBytes];
        EXPECT_EQ(std::string(out, out + dos_error_reason(code, out)), text);
    }
}

TEST(FormatNumber, DecimalWithoutPadding) {
    const std::pair<int16_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {59, "59"}, {999, "999"}, {-5, "-5"}, {32767, "32767"}, {-32768, "-32768"},
    };
    for (const auto& [value, text] : cases) {
        uint8_t out[6];
        EXPECT_EQ(std::string(out, out + format_number(value, out)), text);
    }
}

}  // namespace
