// TALVERN on the simulated PC: its command line, the saver, the messages and
// the page editor, with the page file bytes the menu reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "companion/jobs/command_line.h"
#include "companion/jobs/talvern.h"
#include "platform/common/dos_error_codes.h"
#include "platform/pc_keys.h"
#include "platform/sim/sim_internal.h"
#include "platform/sim/sim_pc.h"

namespace {

const uint8_t Esc = 0x1B, Enter = 0x0D, Bksp = 0x08;

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string host_text(const std::string& dos_path) {
    std::ifstream in(sim::host_path(dos_path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string field(const std::string& text) { return text + std::string(30 - text.size(), ' '); }

// A page of 1530 bytes: entry b titled "Old title", its other fields zero.
std::string sample_page() {
    std::string page(1530, '\0');
    page.replace(90, 30, field("Old title"));
    page.replace(1440, 30, field("Last"));
    return page;
}

class Talvern : public ::testing::Test {
protected:
    void SetUp() override {
        sim::reset();
        // A job that waits for input that never comes fails instead of hanging.
        sim::pc().OnTimeOfDay = [this] {
            if (++ticks > 200000) {
                ADD_FAILURE() << "TALVERN waited for input that never came";
                sim::pc().ExitCode = 99;
                throw sim::Terminated{};
            }
        };
    }

    void keys(const std::vector<sim::Key>& list) {
        for (const sim::Key& k : list) sim::pc().Keys.push_back(k);
    }
    void type(const std::string& text) {
        for (char c : text) sim::pc().Keys.push_back({static_cast<uint8_t>(c), 0});
    }
    int run(const std::string& tail) {
        sim::set_command_tail(tail);
        return sim::run([] { run_talvern("TALVERN"); });
    }
    std::string row(int r) { return sim::row_text(r, 1, 80); }
    bool screen_has(const std::string& text) {
        for (int r = 1; r <= 25; ++r) {
            if (row(r).find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> menu_folder() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(sim::host_path("C:\\MENU")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    long ticks = 0;
};

struct TailCase {
    const char* Tail;
    TalvernJob Job;
    bool Mono;
    int16_t Page, Scan;
};

TEST(TalvernCommandLine, TheMenusCommandLinesAndTheRefusals) {
    const TailCase accepted[] = {
        {"/scrsave", JobScreenSaver, false, 0, 0},
        {"/scrsave/mo", JobScreenSaver, true, 0, 0},
        {"/message", JobMessages, false, 0, 0},
        {"/MESSAGE/MO", JobMessages, true, 0, 0},
        {" 3 59/writedata", JobWriteData, false, 3, 59},
        {" 999 45/writedata/mo", JobWriteData, true, 999, 45},
        {"1\t255/WriteData", JobWriteData, false, 1, 255},
        {" 007 60 /writedata", JobWriteData, false, 7, 60},
        {"/?", JobHelp, false, 0, 0},
    };
    for (const TailCase& c : accepted) {
        TalvernCall got = parse_talvern_tail(reinterpret_cast<const uint8_t*>(c.Tail),
                                             static_cast<int16_t>(strlen(c.Tail)));
        EXPECT_EQ(got.Refusal, nullptr) << c.Tail;
        EXPECT_EQ(got.Job, c.Job) << c.Tail;
        EXPECT_EQ(got.Mono, c.Mono) << c.Tail;
        EXPECT_EQ(got.Page, c.Page) << c.Tail;
        EXPECT_EQ(got.ScanCode, c.Scan) << c.Tail;
    }
    const char* const refused[] = {
        "", "/mo", "/screensaver", "/scrsave/message", "3 /scrsave", "//scrsave", "59/writedata",
        "1 2 3/writedata", "0 59/writedata", "1000 59/writedata", "-1 59/writedata", "+1 59/writedata",
        "../1 59/writedata", "1a 59/writedata", "99999999999999999999 59/writedata", "3 0/writedata",
        "3 256/writedata", "3 0x3B/writedata",
        "--help", "-h",  // the terminal's own options, answered before the jobs; DOS takes "/?"
    };
    for (const char* tail : refused) {
        TalvernCall got = parse_talvern_tail(reinterpret_cast<const uint8_t*>(tail), static_cast<int16_t>(strlen(tail)));
        EXPECT_EQ(got.Job, JobNone) << tail;
        EXPECT_NE(got.Refusal, nullptr) << tail;
    }
}

TEST_F(Talvern, RefusedTailEndsWithStatusTwoBeforeTouchingAnything) {
    EXPECT_EQ(run(" 0 60/writedata"), 2);
    EXPECT_NE(sim::pc().Message.find("page number"), std::string::npos) << sim::pc().Message;
    EXPECT_EQ(row(1), std::string(80, ' '));
    // A key without a function leaves at once and writes nothing.
    EXPECT_EQ(run(" 1 68/writedata"), 0);
    EXPECT_EQ(menu_folder(), std::vector<std::string>{});
}

TEST_F(Talvern, SaverShowsTheTimeMovesEachSecondAndEndsOnAKey) {
    int seconds = 0;
    sim::pc().OnTimeOfDay = [&] {
        // Each call is a new second; after five the user presses a key.
        sim::pc().Time.Second = static_cast<uint8_t>((30 + ++seconds) % 60);
        if (seconds == 5) sim::pc().Keys.push_back({'q', ScanQ});
    };
    EXPECT_EQ(run("/scrsave"), 0);
    EXPECT_EQ(seconds, 5);
    EXPECT_TRUE(sim::pc().Keys.empty()) << "the ending key is taken";
    // The screen is cleared at the end; the log shows the box was drawn in
    // several places, which the clear leaves no trace of, so look before it.
    sim::reset();
    seconds = 0;
    std::vector<std::string> tops;
    sim::pc().OnTimeOfDay = [&] {
        for (int r = 1; r <= 25; ++r) {
            std::string text = row(r);
            if (text.find("Menu Kesta") != std::string::npos) tops.push_back(std::to_string(r) + ":" + std::to_string(text.find("Menu")));
        }
        sim::pc().Time.Second = static_cast<uint8_t>(++seconds % 60);
        if (seconds == 4) sim::pc().Keys.push_back({0, ScanF5});
    };
    EXPECT_EQ(run("/scrsave/mo"), 0);
    ASSERT_GE(tops.size(), 3u);
    EXPECT_NE(tops[1], tops[2]) << "the box moved with the second";
}

TEST_F(Talvern, MessagesPageThroughTheFileAndEscReturns) {
    std::string text;
    for (int line = 1; line <= 50; ++line) text += "line " + std::to_string(line) + "\r\n";
    sim::write_file("C:\\MENU\\messages.txt", bytes_of(text));
    std::vector<std::string> seen;
    sim::pc().OnTimeOfDay = [&] {
        if (!sim::pc().Keys.empty()) return;
        seen.push_back(row(1) + "|" + row(2) + "|" + row(24) + "|" + row(25));
        sim::pc().Keys.push_back({' ', ScanSpace});
    };
    EXPECT_EQ(run("/message"), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].find("Messages  screen 1"), std::string::npos);
    EXPECT_NE(seen[0].find("|line 1 "), std::string::npos);
    EXPECT_NE(seen[0].find("|line 23 "), std::string::npos);
    EXPECT_NE(seen[0].find("next screen"), std::string::npos);
    EXPECT_NE(seen[2].find("|line 47 "), std::string::npos);
    EXPECT_NE(seen[2].find("Any key: back to the menu"), std::string::npos);

    // Esc on the first screen returns at once.
    sim::pc().OnTimeOfDay = nullptr;
    keys({{Esc, ScanEscape}});
    EXPECT_EQ(run("/message"), 0);
    EXPECT_TRUE(sim::pc().Keys.empty());
}

TEST_F(Talvern, MessagesOfAHugeFileReadOnlyWhatTheScreenNeeds) {
    // A file of 200 KB of text: the first screen reads about 23 lines of it.
    std::string text;
    while (text.size() < 200000) text += "0123456789 abcdefghijklmnopqrstuvwxyz\n";
    sim::write_file("C:\\MENU\\MESSAGES.TXT", bytes_of(text));
    size_t reads = 0;
    sim::pc().OnTimeOfDay = [&] {
        for (const auto& f : sim::pc().Files) reads = f.second.Position;
        if (sim::pc().Keys.empty()) sim::pc().Keys.push_back({Esc, ScanEscape});
    };
    EXPECT_EQ(run("/message"), 0);
    EXPECT_LE(reads, 1024u) << "bytes taken from the file for one screen";
    EXPECT_GT(reads, 23u * 38u);
}

TEST_F(Talvern, MessagesSayWhenThereAreNoneOrTheFileIsADevice) {
    keys({{' ', ScanSpace}});
    std::string shown;
    sim::pc().OnTimeOfDay = [&] { shown = row(3); };
    EXPECT_EQ(run("/message/mo"), 0);
    EXPECT_NE(shown.find("There are no messages."), std::string::npos) << shown;

    sim::write_file("C:\\MENU\\MESSAGES.TXT", bytes_of("never read"));
    sim::pc().Writes.Devices.push_back(sim::host_path("C:\\MENU\\MESSAGES.TXT"));
    keys({{' ', ScanSpace}});
    EXPECT_EQ(run("/message"), 0);
    EXPECT_NE(shown.find("is a device"), std::string::npos) << shown;
}

TEST_F(Talvern, EditWritesExactlyThePageLayout) {
    sim::write_file("C:\\MENU\\2", bytes_of(sample_page() + "tail beyond 1530"));
    // b, erase "title", type "name", Enter through the fields: saved.
    type("b");
    for (int i = 0; i < 5; ++i) keys({{Bksp, ScanBackspace}});
    type("name");
    keys({{Enter, ScanEnter}, {0, ScanDown}, {Enter, ScanEnter}});
    EXPECT_EQ(run(" 2 60/writedata"), 0);
    std::string page = host_text("C:\\MENU\\2");
    std::string expected = sample_page();
    expected.replace(90, 30, field("Old name"));
    EXPECT_EQ(page, expected) << "only the edited field changes; the file is exactly 1530 bytes";
    EXPECT_EQ(menu_folder(), std::vector<std::string>{"2"}) << "no temporary file is left";
    // DOS's way: the rename does not replace, so the old page goes first and
    // the rename is repeated.
    std::vector<std::string> writes;
    for (const std::string& entry : sim::pc().Log) {
        if (entry.rfind("create", 0) == 0 || entry.rfind("rename", 0) == 0 || entry.rfind("delete", 0) == 0)
            writes.push_back(entry);
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"create TALVERN.$$$ attributes 0", "rename TALVERN.$$$ 2",
                                                "delete 2", "rename TALVERN.$$$ 2"}));
}

TEST_F(Talvern, SwapClearAndANewPage) {
    sim::write_file("C:\\MENU\\5", bytes_of(sample_page()));
    type("bq");
    EXPECT_EQ(run(" 5 61/writedata"), 0);
    std::string page = host_text("C:\\MENU\\5");
    EXPECT_EQ(page.substr(90, 30), field("Last"));
    EXPECT_EQ(page.substr(1440, 30), field("Old title"));

    type("Q");  // clear q, after confirming
    type("y");
    EXPECT_EQ(run(" 5 62/writedata"), 0);
    EXPECT_EQ(host_text("C:\\MENU\\5").substr(1440, 90), std::string(90, '\0'));

    // Page 7 has no file: the editor says so, and saving creates it.
    std::string warning;
    sim::pc().OnTimeOfDay = [&] { warning = row(20); };
    type("a");
    type("New");
    keys({{Enter, ScanEnter}, {Enter, ScanEnter}, {Enter, ScanEnter}});
    EXPECT_EQ(run(" 7 60/writedata/mo"), 0);
    EXPECT_NE(warning.find("no file yet"), std::string::npos);
    std::string created = host_text("C:\\MENU\\7");
    ASSERT_EQ(created.size(), 1530u);
    EXPECT_EQ(created.substr(0, 30), field("New"));
    EXPECT_EQ(created.substr(30), std::string(1500, '\0'));
}

// Ctrl-U empties the field being edited, wherever the cursor is; on a field
// that is already empty it changes none of its bytes.
TEST_F(Talvern, CtrlUEmptiesTheField) {
    sim::write_file("C:\\MENU\\2", bytes_of(sample_page()));
    const sim::Key CtrlU = {0x15, ScanU};
    type("b");
    keys({{0, ScanHome}, {0, ScanRight}, CtrlU});
    type("Fresh");
    keys({{Enter, ScanEnter}, CtrlU, {Enter, ScanEnter}, {Enter, ScanEnter}});
    EXPECT_EQ(run(" 2 60/writedata"), 0);
    std::string expected = sample_page();
    expected.replace(90, 30, field("Fresh"));
    EXPECT_EQ(host_text("C:\\MENU\\2"), expected) << "the zero bytes of the empty directory stay zero";
}

// F4 asks only when there is something to lose: an entry of zero bytes is
// left as it is and the page is not written; one of blanks is cleared at once.
TEST_F(Talvern, ClearingAnEmptyEntryAsksNothing) {
    std::string page = sample_page();
    page.replace(180, 90, std::string(90, ' '));  // entry c: blanks only
    sim::write_file("C:\\MENU\\5", bytes_of(page));
    std::string hint;
    auto guard = sim::pc().OnTimeOfDay;  // a question would wait for keys that never come
    sim::pc().OnTimeOfDay = [&, guard] {
        hint = row(25);
        guard();
    };
    type("a");
    EXPECT_EQ(run(" 5 62/writedata"), 0);
    EXPECT_EQ(hint.find("(y/n)"), std::string::npos) << hint;
    for (const std::string& entry : sim::pc().Log) EXPECT_NE(entry.rfind("create", 0), 0u) << entry;
    EXPECT_EQ(host_text("C:\\MENU\\5"), page);

    type("c");
    EXPECT_EQ(run(" 5 62/writedata"), 0);
    EXPECT_EQ(hint.find("(y/n)"), std::string::npos) << hint;
    std::string cleared = page;
    cleared.replace(180, 90, std::string(90, '\0'));
    EXPECT_EQ(host_text("C:\\MENU\\5"), cleared);

    // A page without a file stays without one.
    type("d");
    EXPECT_EQ(run(" 6 62/writedata"), 0);
    EXPECT_EQ(menu_folder(), std::vector<std::string>{"5"});
}

TEST_F(Talvern, EscapeLeavesThePageUntouched) {
    sim::write_file("C:\\MENU\\3", bytes_of(sample_page()));
    type("bXYZ");
    keys({{Esc, ScanEscape}});
    EXPECT_EQ(run(" 3 60/writedata"), 0);
    EXPECT_EQ(host_text("C:\\MENU\\3"), sample_page());
    for (const std::string& entry : sim::pc().Log) EXPECT_NE(entry.rfind("create", 0), 0u) << entry;
}

// Each failure on the way leaves the old page whole, removes the temporary
// file and says why on the screen; the status is 1.
struct SaveFault {
    const char* Name;
    void (*Inject)();
    const char* Reason;
};

const SaveFault SaveFaults[] = {
    {"disk_full", [] { sim::pc().Writes.DiskFree = 1000; }, "the disk is full"},
    {"create_fails", [] { sim::pc().Writes.FailNextCreate = DosTooManyOpenFiles; }, "too many open files"},
    {"write_fails", [] { sim::pc().Writes.FailNextWrite = DosDriveNotReady; }, "drive not ready"},
    {"close_fails", [] { sim::pc().Writes.FailNextClose = DosDriveNotReady; }, "drive not ready"},
    {"read_only_page", [] { sim::pc().Writes.ReadOnly.push_back(sim::host_path("C:\\MENU\\4")); }, "access denied"},
};

class TalvernSaveFault : public Talvern, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(TalvernSaveFault, OldPageStaysAndTheScreenSaysWhy) {
    sim::write_file("C:\\MENU\\4", bytes_of(sample_page()));
    GetParam().Inject();
    std::string hint;
    sim::pc().OnTimeOfDay = [&] { hint = row(25); };
    type("bq");
    keys({{' ', ScanSpace}});  // the key that leaves the message
    EXPECT_EQ(run(" 4 61/writedata"), 1);
    EXPECT_EQ(host_text("C:\\MENU\\4"), sample_page());
    EXPECT_EQ(menu_folder(), std::vector<std::string>{"4"});
    EXPECT_NE(hint.find("Page 4 was not saved: "), std::string::npos) << hint;
    EXPECT_NE(hint.find(GetParam().Reason), std::string::npos) << hint;
    EXPECT_NE(sim::pc().Message.find(std::string("4: ") + GetParam().Reason), std::string::npos) << sim::pc().Message;
}

INSTANTIATE_TEST_SUITE_P(Sim, TalvernSaveFault, ::testing::ValuesIn(SaveFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Talvern, UnreadablePageIsNotEditedAndADeviceIsNotRead) {
    sim::write_file("C:\\MENU\\6", bytes_of(sample_page()));
    sim::pc().Writes.Devices.push_back(sim::host_path("C:\\MENU\\6"));
    keys({{' ', ScanSpace}});
    EXPECT_EQ(run(" 6 60/writedata"), 1);
    EXPECT_NE(sim::pc().Message.find("6: not a file"), std::string::npos) << sim::pc().Message;
    EXPECT_EQ(host_text("C:\\MENU\\6"), sample_page());
}

TEST_F(Talvern, HelpShowsTheKeysAndReturns) {
    std::string shown;
    sim::pc().OnTimeOfDay = [&] { shown = row(1) + row(5) + row(25); };
    keys({{0, ScanF1}});
    EXPECT_EQ(run(" 9 59/writedata"), 0);
    EXPECT_NE(shown.find("Page 9"), std::string::npos) << shown;
    EXPECT_NE(shown.find("F1   this help"), std::string::npos) << shown;
    EXPECT_EQ(menu_folder(), std::vector<std::string>{}) << "help reads and writes no page";
}

TEST_F(Talvern, ClickChoosesAnEntry) {
    sim::write_file("C:\\MENU\\8", bytes_of(sample_page()));
    sim::pc().Mouse.PointerLevel = -1;
    // Rows 3.. hold a..q: a click on row 4 is entry b; then "q" swaps with it.
    bool clicked = false;
    sim::pc().OnTimeOfDay = [&] {
        if (!clicked) {
            clicked = true;
            sim::pc().Mouse.X = 8 * 10;
            sim::pc().Mouse.Y = 8 * 3;  // row 4
            sim::pc().Mouse.Presses[0] = 1;
        }
    };
    type("q");
    EXPECT_EQ(run(" 8 61/writedata"), 0);
    EXPECT_EQ(host_text("C:\\MENU\\8").substr(1440, 30), field("Old title"));
}

// The companion finds the mouse as the menu does: a reset's count is a signed
// word, so 8000h..FFFEh buttons are no mouse and the pointer never shows.
struct MouseButtonsCase {
    uint16_t Buttons;
    bool PointerShown;
};

class TalvernMouse : public Talvern, public ::testing::WithParamInterface<MouseButtonsCase> {};

TEST_P(TalvernMouse, PointerOnlyWithAUsableDriver) {
    sim::pc().Mouse.Buttons = GetParam().Buttons;
    type(" ");
    EXPECT_EQ(run("/message"), 0);
    int shown = 0;
    for (const std::string& line : sim::pc().Log) shown += line == "pointer show";
    EXPECT_EQ(shown > 0, GetParam().PointerShown) << "buttons " << GetParam().Buttons;
}

INSTANTIATE_TEST_SUITE_P(Sim, TalvernMouse,
                         ::testing::Values(MouseButtonsCase{2, true}, MouseButtonsCase{0xFFFF, true},
                                           MouseButtonsCase{0x8000, false}, MouseButtonsCase{0xFFFE, false},
                                           MouseButtonsCase{0, false}));

}  // namespace
