// TALVERN on the simulated PC: its command line, the saver, the messages and
// the page editor, with the page file bytes the menu reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "companion/jobs/command_line.h"
#include "companion/jobs/talvern.h"
#include "core/dos/critical_error.h"
#include "core/dos/dos_error_codes.h"
#include "core/pc_keys.h"
#include "platform/sim/sim_internal.h"
#include "platform/sim/sim_pc.h"
#include "tests/common/test_inputs.h"

namespace {

const uint8_t Esc = 0x1B, Enter = 0x0D, Bksp = 0x08;

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string host_text(const std::string& dos_path) {
    std::ifstream in(sim::host_path(dos_path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string field(const std::string& text) { return text + std::string(30 - text.size(), ' '); }

// A page file as kesta-page writes it: entry b titled "Old title", entry q
// "Last", the entries between blank.
std::string sample_page() {
    std::vector<PageEntry> entries(17);
    entries[1].Title = "Old title";
    entries[16].Title = "Last";
    std::vector<uint8_t> page = page_file(entries);
    return std::string(page.begin(), page.end());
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

    // The service calls of a save, in order.
    std::vector<std::string> save_steps() {
        std::vector<std::string> steps;
        bool saving = false;
        for (const std::string& entry : sim::pc().Log) {
            saving = saving || entry.rfind("attributes", 0) == 0;
            for (const char* kind : {"attributes", "open", "lock", "unlock", "create", "rename", "delete"}) {
                if (saving && entry.rfind(kind, 0) == 0) steps.push_back(entry);
            }
        }
        return steps;
    }
    // The name of the last new file created: the one a save wrote.
    std::string temporary_name_used() {
        std::string name;
        for (const std::string& entry : sim::pc().Log) {
            if (entry.rfind("create new ", 0) == 0) name = entry.substr(11, entry.find(' ', 11) - 11);
        }
        return name;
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
    // The attribute is looked at first; the page is locked while it is read
    // again and the new file of a fresh name is written; DOS's rename does not
    // replace, so the lock is given up (SHARE would refuse to delete an open
    // file), the old page goes and the rename is repeated.
    std::string temporary = temporary_name_used();
    EXPECT_TRUE(std::regex_match(temporary, std::regex("TALV[0-9A-F]{4}\\.\\$\\$\\$"))) << temporary;
    EXPECT_EQ(save_steps(), (std::vector<std::string>{
                                "attributes 2", "open 2 mode 66", "lock 2", "open 2 mode 64",
                                "create new " + temporary + " attributes 0", "rename " + temporary + " 2",
                                "unlock 2", "delete 2", "rename " + temporary + " 2"}));
    EXPECT_TRUE(sim::pc().Locks[sim::host_path("C:\\MENU\\2")].empty());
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
    page.replace(0, 90, std::string(90, '\0'));    // entry a: zero bytes, never written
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
    {"disk_full", [] { sim::pc().Writes.DiskFree = 1000; }, "disk full or file size limit"},
    {"create_fails", [] { sim::pc().Writes.FailNextCreate = DosTooManyOpenFiles; }, "too many open files"},
    {"write_fails", [] { sim::pc().Writes.FailNextWrite = DosDriveNotReady; }, "drive not ready"},
    {"close_fails", [] { sim::pc().Writes.FailNextClose = DosDriveNotReady; }, "drive not ready"},
    {"read_only_page", [] { sim::pc().Writes.ReadOnly.push_back(sim::host_path("C:\\MENU\\4")); }, "access denied"},
    {"read_only_not_enforced",
     [] {
         sim::pc().Writes.ReadOnly.push_back(sim::host_path("C:\\MENU\\4"));
         sim::pc().Writes.ReadOnlyNotEnforced = true;
     },
     "access denied (read-only?)"},
    {"attributes_fail", [] { sim::pc().Writes.FailNextAttributes = DosDriveNotReady; }, "drive not ready"},
    {"lock_fails", [] { sim::pc().Writes.FailNextLock = DosDriveNotReady; }, "drive not ready"},
    {"lock_never_free", [] { sim::pc().Writes.LockAnswer = DosLockViolation; }, "another editor is saving it"},
    {"rename_fails", [] { sim::pc().Writes.FailNextRename = DosDriveNotReady; }, "drive not ready"},
    {"delete_fails", [] { sim::pc().Writes.FailNextDelete = DosDriveNotReady; }, "drive not ready"},
    // Device errors, as the DOS platform reports them after its critical-error
    // handler recorded the device code (00h, 0Ch, 04h).
    {"write_protected",
     [] { sim::pc().Writes.FailNextCreate = map_critical_error(DosFailOnCriticalError, 0x00); },
     "write-protected disk"},
    {"floppy_taken_out",
     [] { sim::pc().Writes.FailNextWrite = map_critical_error(DosFailOnCriticalError, 0x0C); },
     "general failure"},
    {"crc_error", [] { sim::pc().Writes.FailNextRename = map_critical_error(DosFailOnCriticalError, 0x04); },
     "CRC error"},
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
    EXPECT_TRUE(sim::pc().Files.empty()) << "every handle is closed";
    EXPECT_TRUE(sim::pc().Locks[sim::host_path("C:\\MENU\\4")].empty()) << "no lock is left";
    EXPECT_NE(hint.find("Page 4 was not saved: "), std::string::npos) << hint;
    EXPECT_NE(hint.find(GetParam().Reason), std::string::npos) << hint;
    EXPECT_NE(sim::pc().Message.find(std::string("4: ") + GetParam().Reason), std::string::npos) << sim::pc().Message;
}

INSTANTIATE_TEST_SUITE_P(Sim, TalvernSaveFault, ::testing::ValuesIn(SaveFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

// Another editor saves page 3 while this one edits it: the save finds the
// page changed and asks; nothing is written until the user chose.
struct ChangedCase {
    const char* Name;
    bool PagePresent;      // the page file exists when the editor reads it
    const char* Keys;      // after the question
    int Status;
    bool TheirsKept, MineKept, AskedTwice;
};

const ChangedCase ChangedCases[] = {
    // K: the user's page is saved over theirs.
    {"keep", true, "k", 0, false, true, false},
    // R: their page is loaded, the user's edit dropped; a second edit (entry
    // q's title emptied) is then saved on top of theirs.
    {"reload", true, "rq\x15\r\r\r", 0, true, false, false},
    // Esc: back to the page with the user's edit; Esc there leaves unsaved.
    {"back_then_leave", true, "\x1b\x1b", 0, true, false, false},
    // Esc, then the user saves again (entry q): the page is still not theirs
    // as read, so the question comes again; K then saves.
    {"back_then_save_asks_again", true, "\x1bq\r\r\rk", 0, false, true, true},
    // A page that had no file when read, and was created meanwhile.
    {"created_meanwhile", false, "k", 0, false, true, false},
};

class TalvernChanged : public Talvern, public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(TalvernChanged, SaveAsksInsteadOfOverwriting) {
    const ChangedCase& c = GetParam();
    if (c.PagePresent) sim::write_file("C:\\MENU\\3", bytes_of(sample_page()));
    std::string theirs = sample_page();
    theirs.replace(180, 30, field("Theirs"));
    int questions = 0;
    bool saved_by_other = false;
    std::string screen;
    sim::pc().OnTimeOfDay = [&] {
        // Once the editor shows the page, the other editor's save lands.
        if (!saved_by_other && row(1).find("Page 3") != std::string::npos) {
            saved_by_other = true;
            sim::write_file("C:\\MENU\\3", bytes_of(theirs));
        }
        if (row(20).find("was saved by someone else since it was read here") != std::string::npos &&
            row(25).find("R: reload theirs") != std::string::npos && screen != row(20) + row(25)) {
            ++questions;
            screen = row(20) + row(25);
            EXPECT_EQ(host_text("C:\\MENU\\3"), theirs) << "nothing is written before the answer";
        }
        if (row(25).find("R: reload theirs") == std::string::npos) screen.clear();
        if (++ticks > 100000) throw sim::Terminated{};
    };
    type("b");
    for (int i = 0; i < 5; ++i) keys({{Bksp, ScanBackspace}});
    type("mine");
    keys({{Enter, ScanEnter}, {Enter, ScanEnter}, {Enter, ScanEnter}});
    for (const char* k = c.Keys; *k != 0; ++k) {
        uint8_t ch = static_cast<uint8_t>(*k);
        keys({{ch, ch == Esc ? uint8_t{ScanEscape} : ch == Enter ? uint8_t{ScanEnter} : ch == 0x15 ? uint8_t{ScanU} : uint8_t{0}}});
    }
    EXPECT_EQ(run(" 3 60/writedata"), c.Status);
    EXPECT_TRUE(sim::pc().Keys.empty()) << "every key was taken";
    EXPECT_EQ(questions, c.AskedTwice ? 2 : 1);
    std::string page = host_text("C:\\MENU\\3");
    ASSERT_EQ(page.size(), 1530u);
    EXPECT_EQ(page.substr(180, 30) == field("Theirs"), c.TheirsKept);
    EXPECT_EQ(page.substr(90, 30) == field(c.PagePresent ? "Old mine" : "mine"), c.MineKept);
    EXPECT_EQ(menu_folder(), std::vector<std::string>{"3"});
    if (std::string(c.Name) == "reload") {
        EXPECT_EQ(page.substr(90, 30), field("Old title")) << "the user's first edit was dropped";
        EXPECT_EQ(page.substr(1440, 30), std::string(30, ' ')) << "entry q as the second edit left it";
    }
}

INSTANTIATE_TEST_SUITE_P(Sim, TalvernChanged, ::testing::ValuesIn(ChangedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A lock that another editor holds while it saves: the save waits for it
// about two seconds of the clock, then gives up; a lock that comes free in
// that time is taken and the save goes on.
TEST_F(Talvern, ASaveWaitsBrieflyForAnotherEditorsLock) {
    sim::write_file("C:\\MENU\\4", bytes_of(sample_page()));
    std::filesystem::path page = sim::host_path("C:\\MENU\\4");
    const int16_t OtherEditor = -7;
    int clock_reads = 0;
    int free_after = 1000;
    sim::pc().OnTimeOfDay = [&] {
        // Each look at the clock is 10 hundredths later.
        int16_t t = static_cast<int16_t>(sim::pc().Time.Hundredths + 10);
        sim::pc().Time.Hundredths = static_cast<uint8_t>(t % 100);
        if (t >= 100) ++sim::pc().Time.Second;
        if (++clock_reads == free_after) sim::pc().Locks[page].clear();
        if (++ticks > 100000) throw sim::Terminated{};
    };
    auto lock_attempts = [] {
        int n = 0;
        for (const std::string& entry : sim::pc().Log) n += entry == "lock 4";
        return n;
    };
    sim::pc().Locks[page].push_back({OtherEditor, 0, 1530});
    type("bq ");
    EXPECT_EQ(run(" 4 61/writedata"), 1);
    EXPECT_NE(sim::pc().Message.find("4: another editor is saving it"), std::string::npos) << sim::pc().Message;
    EXPECT_GE(lock_attempts(), 20);
    EXPECT_LE(lock_attempts(), 23) << "about two seconds of tries";
    EXPECT_EQ(host_text("C:\\MENU\\4"), sample_page());
    EXPECT_EQ(menu_folder(), std::vector<std::string>{"4"});
    EXPECT_EQ(sim::pc().Locks[page].size(), 1u) << "the other editor's lock is untouched";

    sim::pc().Log.clear();
    clock_reads = 0;
    free_after = 5;
    type("bq");
    EXPECT_EQ(run(" 4 61/writedata"), 0);
    EXPECT_EQ(host_text("C:\\MENU\\4").substr(90, 30), field("Last"));
    EXPECT_EQ(menu_folder(), std::vector<std::string>{"4"});
}

// Where there are no locks (DOS without SHARE answers 1, DOS 2 has no
// deny-none opens) the save goes on without one.
TEST_F(Talvern, WithoutLocksTheSaveGoesOn) {
    for (int variant = 0; variant < 2; ++variant) {
        sim::reset();
        sim::write_file("C:\\MENU\\4", bytes_of(sample_page()));
        if (variant == 0) sim::pc().Writes.LockAnswer = DosInvalidFunction;
        else sim::pc().DosMajor = 2;
        type("bq");
        EXPECT_EQ(run(" 4 61/writedata"), 0) << variant;
        EXPECT_EQ(host_text("C:\\MENU\\4").substr(90, 30), field("Last")) << variant;
        EXPECT_EQ(menu_folder(), std::vector<std::string>{"4"}) << variant;
        int unlocks = 0;
        for (const std::string& entry : sim::pc().Log) unlocks += entry == "unlock 4";
        EXPECT_EQ(unlocks, 0) << "no lock was held, so none is given up";
    }
}

// Names someone put in the folder beforehand are never written to: the save
// passes over each to a name nobody has, and gives up after 64.
TEST_F(Talvern, TheTemporaryFileNeverTakesANameThatExists) {
    sim::write_file("C:\\MENU\\4", bytes_of(sample_page()));
    sim::write_file("C:\\MENU\\TALVERN.$$$", bytes_of("planted"));
    std::vector<std::string> planted;
    for (int round = 0; round < 70; ++round) {
        // The same edit of the same page each round: the names it starts from
        // are the same, and every one used so far now exists.
        sim::write_file("C:\\MENU\\4", bytes_of(sample_page()));
        sim::pc().Log.clear();
        type("bq ");
        int status = run(" 4 61/writedata");
        if (status != 0) {
            EXPECT_NE(sim::pc().Message.find("4: no free name for the new file"), std::string::npos)
                << sim::pc().Message;
            break;
        }
        std::string used = temporary_name_used();
        ASSERT_FALSE(used.empty());
        for (const std::string& name : planted) ASSERT_NE(used, name) << "round " << round;
        planted.push_back(used);
        sim::write_file("C:\\MENU\\" + used, bytes_of("planted"));
    }
    EXPECT_EQ(planted.size(), 64u);
    EXPECT_EQ(host_text("C:\\MENU\\TALVERN.$$$"), "planted");
    for (const std::string& name : planted) EXPECT_EQ(host_text("C:\\MENU\\" + name), "planted") << name;
    EXPECT_EQ(host_text("C:\\MENU\\4"), sample_page());
    EXPECT_EQ(menu_folder().size(), 66u) << "the page, the planted files, nothing else";
}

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
// word, so 8000h..FFFEh buttons are no mouse, and a driver that does not answer
// function 15h (or whose vector has no segment) is not used either. Without a
// usable driver the pointer never shows and a press is not taken.
struct MouseDriverCase {
    uint16_t Buttons;
    uint16_t StateSize;  // BX of function 15h
    uint16_t VectorSegment;
    bool Used;
};

class TalvernMouse : public Talvern, public ::testing::WithParamInterface<MouseDriverCase> {};

TEST_P(TalvernMouse, PointerAndClicksOnlyWithAUsableDriver) {
    const MouseDriverCase& c = GetParam();
    sim::pc().Mouse.Buttons = c.Buttons;
    sim::pc().Mouse.StateSize = c.StateSize;
    sim::pc().Mouse.Vector.Segment = c.VectorSegment;
    sim::write_file("C:\\MENU\\8", bytes_of(sample_page()));
    // F3 swaps q with the entry clicked, b; a run that does not take the click
    // gets "a" much later, so that it ends all the same, with q and a swapped.
    int ticks = 0;
    sim::pc().OnTimeOfDay = [&] {
        if (++ticks == 1) {
            sim::pc().Mouse.X = 8 * 10;
            sim::pc().Mouse.Y = 8 * 3;  // row 4: entry b
            sim::pc().Mouse.Presses[0] = 1;
        } else if (ticks == 100) {
            sim::pc().Keys.push_back({'a', ScanA});
        }
    };
    type("q");
    EXPECT_EQ(run(" 8 61/writedata"), 0);
    int shown = 0;
    for (const std::string& line : sim::pc().Log) shown += line == "pointer show";
    EXPECT_EQ(shown > 0, c.Used) << "buttons " << c.Buttons;
    EXPECT_EQ(host_text("C:\\MENU\\8").substr(1440, 30) == field("Old title"), c.Used)
        << "the click on entry b " << (c.Used ? "was not" : "was") << " taken";
}

INSTANTIATE_TEST_SUITE_P(Sim, TalvernMouse,
                         ::testing::Values(MouseDriverCase{2, 0x140, 0xC800, true},
                                           MouseDriverCase{0xFFFF, 0x140, 0xC800, true},
                                           MouseDriverCase{0x8000, 0x140, 0xC800, false},
                                           MouseDriverCase{0xFFFE, 0x140, 0xC800, false},
                                           MouseDriverCase{0, 0x140, 0xC800, false},
                                           MouseDriverCase{2, 0, 0xC800, false},
                                           MouseDriverCase{2, 0x140, 0, false}));

}  // namespace
