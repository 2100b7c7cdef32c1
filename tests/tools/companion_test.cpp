// TALVERN: its command line, its page file handling, and its terminal output.
#include <string.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "companion/invocation.h"
#include "companion/page_store.h"
#include "run_program.h"

namespace {

struct Call {
    std::vector<std::string> args;
    Job job;
    bool mono;
    int page;
    int scan_code;
};

TEST(CompanionCommandLine, TheMenusCommandLines) {
    // As the menu's interpreter hands them over: the name ends at "/" or a blank.
    const Call calls[] = {
        {{"/scrsave"}, Job::ScreenSaver, false, 0, 0},
        {{"/scrsave/mo"}, Job::ScreenSaver, true, 0, 0},
        {{"/message"}, Job::Messages, false, 0, 0},
        {{"/message/mo"}, Job::Messages, true, 0, 0},
        {{"3", "59/writedata"}, Job::WriteData, false, 3, 59},
        {{"999", "45/writedata/mo"}, Job::WriteData, true, 999, 45},
        {{"1", "68/WRITEDATA"}, Job::WriteData, false, 1, 68},
        {{"1 255/writedata"}, Job::WriteData, false, 1, 255},    // one argument, as a shell may pass it
        {{"007", "60", "/writedata"}, Job::WriteData, false, 7, 60},
    };
    for (const Call& c : calls) {
        Invocation got = parse_invocation(c.args);
        std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(got.error, "") << shown;
        EXPECT_EQ(got.job, c.job) << shown;
        EXPECT_EQ(got.mono, c.mono) << shown;
        EXPECT_EQ(got.page, c.page) << shown;
        EXPECT_EQ(got.scan_code, c.scan_code) << shown;
    }
    EXPECT_EQ(parse_invocation({"/?"}).job, Job::Help);
}

TEST(CompanionCommandLine, RefusesBeforeAnythingNamesAFile) {
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"/mo"},
        {"/screensaver"},
        {"/scrsave/message"},
        {"3", "/scrsave"},
        {"//scrsave"},
        {"59/writedata"},
        {"1", "2", "3/writedata"},
        {"0", "59/writedata"},
        {"1000", "59/writedata"},
        {"-1", "59/writedata"},
        {"+1", "59/writedata"},
        {"../1", "59/writedata"},
        {"1a", "59/writedata"},
        {"99999999999999999999", "59/writedata"},
        {"3", "0/writedata"},
        {"3", "256/writedata"},
        {"3", "0x3B/writedata"},
    };
    for (const auto& args : refused) {
        Invocation got = parse_invocation(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(got.job, Job::None) << shown;
        EXPECT_NE(got.error, "") << shown;
    }
}

TEST(CompanionPageFile, SaveWritesTheWholePageAndReplacesTheOldOne) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    write_file(folder + "/4", std::string(2000, 'o'));
    chmod((folder + "/4").c_str(), 0640);
    PageContents page;
    memset(&page, 0, sizeof page);
    memcpy(page.Entries[16].command, "last", 4);
    std::string error;
    ASSERT_TRUE(save_page_file(folder, 4, page, error)) << error;
    std::string written = read_file(folder + "/4");
    ASSERT_EQ(written.size(), static_cast<size_t>(PageFileBytes));
    EXPECT_EQ(memcmp(written.data(), &page, sizeof page), 0);
    struct stat st;
    ASSERT_EQ(stat((folder + "/4").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"4"});  // no temporary left
}

TEST(CompanionPageFile, AFailedSaveLeavesTheOldPageAndNoTemporaryFile) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    // A folder in the page file's place makes the final rename fail.
    ASSERT_EQ(mkdir((folder + "/5").c_str(), 0755), 0);
    PageContents page;
    memset(&page, 'x', sizeof page);
    std::string error;
    EXPECT_FALSE(save_page_file(folder, 5, page, error));
    EXPECT_NE(error.find("5: "), std::string::npos);
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"5"});

    // A page number outside 1..999 writes nothing at all.
    for (int bad : {0, -1, 1000}) {
        EXPECT_FALSE(save_page_file(folder, bad, page, error));
    }
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"5"});
}

TEST(CompanionPageFile, LoadTellsAbsentShortAndWhole) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    PageContents page;
    std::string error;
    EXPECT_EQ(load_page_file(folder, 8, page, error), PageLoad::Absent);
    write_file(folder + "/8", "short");
    EXPECT_EQ(load_page_file(folder, 8, page, error), PageLoad::Short);
    EXPECT_EQ(memcmp(page.Entries[0].title, "short\0\0", 7), 0);
    std::string whole(1600, 'w');
    write_file(folder + "/8", whole);
    EXPECT_EQ(load_page_file(folder, 8, page, error), PageLoad::Loaded);
    EXPECT_EQ(page.Entries[16].command[29], 'w');
}

TEST(CompanionPageFile, SwapAndClear) {
    PageContents page;
    memset(&page, 0, sizeof page);
    memcpy(page.Entries[0].title, "first", 5);
    memcpy(page.Entries[16].title, "last", 4);
    swap_entries(page, 0, 16);
    EXPECT_EQ(memcmp(page.Entries[0].title, "last", 4), 0);
    EXPECT_EQ(memcmp(page.Entries[16].title, "first", 5), 0);
    clear_entry(page, 0);
    EXPECT_TRUE(entry_is_empty(page.Entries[0]));
    EXPECT_FALSE(entry_is_empty(page.Entries[16]));
}

// The terminal side, on a pseudo-terminal.

TEST(CompanionTerminal, MessagesShowControlBytesAsGlyphsAndPutTheTerminalBack) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    write_file(folder + "/messages.txt", "Hello \x1b]0;pwned\x07 there\r\nline two\tend\n");
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"/message"}, folder, "x");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("\x1b]0;pwned"), std::string::npos);
    EXPECT_NE(r.out.find("\xE2\x86\x90]0;pwned\xE2\x80\xA2 there"), std::string::npos);  // ← and •
    EXPECT_NE(r.out.find("line two"), std::string::npos);
    EXPECT_NE(r.out.rfind("\x1b[?1049l"), std::string::npos);  // left the alternate screen
}

TEST(CompanionTerminal, NoMessagesSaysSo) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"/message/mo"}, folder, " ");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("There are no messages."), std::string::npos);
}

TEST(CompanionTerminal, ScreenSaverEndsOnAKey) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"/scrsave"}, folder, "q");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Menu Kesta"), std::string::npos);
    EXPECT_NE(r.out.find(" AM"), r.out.find(" PM"));  // one of them shows the time
}

TEST(CompanionTerminal, EditSavesTheChangedEntry) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    PageContents page;
    memset(&page, 0, sizeof page);
    memcpy(page.Entries[1].title, "Old title", 9);
    memset(page.Entries[1].title + 9, ' ', 21);
    std::string error;
    ASSERT_TRUE(save_page_file(folder, 2, page, error));
    // b, erase "title", type "name", Enter through the fields: saved.
    std::string keys = std::string("b") + "\x7f\x7f\x7f\x7f\x7f" + "name\r\r\r";
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"2", "60/writedata"}, folder, keys);
    EXPECT_EQ(r.status, 0);
    std::string written = read_file(folder + "/2");
    ASSERT_EQ(written.size(), static_cast<size_t>(PageFileBytes));
    EXPECT_EQ(written.substr(90, 30), "Old name" + std::string(22, ' '));
    EXPECT_EQ(written.substr(120, 60), std::string(60, '\0'));  // untouched fields keep their bytes
}

TEST(CompanionTerminal, KeyWithoutAFunctionLeavesAtOnceAndWritesNothing) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"1", "68/writedata"}, folder, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(folder_entries(folder).empty());
}

}  // namespace
