// The talvern program on the terminal: what the user sees on a pseudo-terminal,
// and the host files it meets (links, read-only pages, fifos, endless devices).
// The jobs themselves are tested on the simulated PC (tests/companion).
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

std::string page_with_title(int entry, const std::string& title) {
    std::string page(1530, '\0');
    page.replace(static_cast<size_t>(entry) * 90, 30, title + std::string(30 - title.size(), ' '));
    return page;
}

// b, erase "title", type "name", Enter through the fields: saved.
const std::string EditKeys = std::string("b") + "\x7f\x7f\x7f\x7f\x7f" + "name\r\r\r";

TEST(CompanionTerminal, MessagesShowControlBytesAsGlyphsAndPutTheTerminalBack) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    write_file(folder + "/messages.txt", "Hello \x1b]0;pwned\x07 there\r\nline two\tend\n");
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"/message"}, folder, "x");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("\x1b]0;pwned"), std::string::npos);
    // The renderer skips cells that are already blank, so words are looked for one by one.
    EXPECT_NE(r.out.find("\xE2\x86\x90]0;pwned\xE2\x80\xA2"), std::string::npos);  // ← and •
    EXPECT_NE(r.out.find("there"), std::string::npos);
    EXPECT_NE(r.out.find("two"), std::string::npos);
    EXPECT_NE(r.out.rfind("\x1b[?1049l"), std::string::npos);  // left the alternate screen
}

TEST(CompanionTerminal, NoMessagesSaysSo) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"/message/mo"}, folder, " ");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("messages."), std::string::npos);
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
    TempFolder folder_folder;
    std::string folder = folder_folder.path();
    write_file(folder + "/2", page_with_title(1, "Old title"));
    chmod((folder + "/2").c_str(), 0640);
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"2", "60/writedata"}, folder, EditKeys);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(folder + "/2"), page_with_title(1, "Old name"));
    struct stat st;
    ASSERT_EQ(stat((folder + "/2").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"2"});  // no temporary left
}

TEST(CompanionTerminal, ALinkedPageIsWrittenThroughTheLink) {
    TempFolder folder_folder;
    std::string folder = folder_folder.path();
    ASSERT_EQ(mkdir((folder + "/pages").c_str(), 0755), 0);
    write_file(folder + "/pages/two", page_with_title(1, "Old title"));
    ASSERT_EQ(symlink("pages/two", (folder + "/2").c_str()), 0);
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"2", "60/writedata"}, folder, EditKeys);
    EXPECT_EQ(r.status, 0);
    struct stat st;
    ASSERT_EQ(lstat((folder + "/2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(read_file(folder + "/pages/two"), page_with_title(1, "Old name"));
}

TEST(CompanionTerminal, AReadOnlyPageIsNotReplacedAndTheScreenSaysWhy) {
    TempFolder folder_folder;
    std::string folder = folder_folder.path();
    write_file(folder + "/2", page_with_title(1, "Old title"));
    chmod((folder + "/2").c_str(), 0444);
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"2", "60/writedata"}, folder, EditKeys + " ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Page 2 was not saved: access denied"), std::string::npos);
    EXPECT_EQ(read_file(folder + "/2"), page_with_title(1, "Old title"));
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"2"});
}

TEST(CompanionTerminal, KeyWithoutAFunctionLeavesAtOnceAndWritesNothing) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"1", "68/writedata"}, folder, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(folder_entries(folder).empty());
}

// Faults of the old companion: each must end promptly (run_on_terminal kills a
// program after 10 s, which fails the status check).
TEST(CompanionTerminal, FifosAndEndlessDevicesAreNotRead) {
    TempFolder folder_folder;
    std::string folder = folder_folder.path();
    ASSERT_EQ(mkfifo((folder + "/MESSAGES.TXT").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((folder + "/3").c_str(), 0644), 0);
    ProgramResult messages = run_on_terminal(KESTA_TALVERN, {"/message"}, folder, " ");
    EXPECT_EQ(messages.status, 0);
    EXPECT_NE(messages.out.find("device,"), std::string::npos);
    ProgramResult page = run_on_terminal(KESTA_TALVERN, {"3", "60/writedata"}, folder, " ");
    EXPECT_EQ(page.status, 1);
    EXPECT_NE(page.out.find("3: not a file"), std::string::npos);

    TempFolder zero_folder;
    std::string zero = zero_folder.path();
    ASSERT_EQ(symlink("/dev/zero", (zero + "/MESSAGES.TXT").c_str()), 0);
    ProgramResult endless = run_on_terminal(KESTA_TALVERN, {"/message"}, zero, " ");
    EXPECT_EQ(endless.status, 0);
    EXPECT_NE(endless.out.find("device,"), std::string::npos);
}

TEST(CompanionTerminal, AHugeSparsePageReadsOnlyItsFirstBytes) {
    TempFolder folder_folder;
    std::string folder = folder_folder.path();
    write_file(folder + "/4", page_with_title(0, "Huge"));
    ASSERT_EQ(truncate((folder + "/4").c_str(), 2L << 30), 0);  // 2 GB, sparse
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"4", "61/writedata"}, folder, "\x1b");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Huge"), std::string::npos);
}

TEST(CompanionTerminal, WithoutATerminalItSaysSoAndEnds) {
    TempFolder folder_folder;
    std::string folder = folder_folder.path();
    for (const char* job : {"/message", "/scrsave"}) {
        ProgramResult r = run_program(KESTA_TALVERN, {job}, folder);
        EXPECT_EQ(r.status, 1) << job;
        EXPECT_EQ(r.err, "TALVERN: needs a terminal on standard input and output\n") << job;
    }
    // The usage and refusals need no terminal.
    ProgramResult help = run_program(KESTA_TALVERN, {"--help"}, folder);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: TALVERN/scrsave"), std::string::npos);
    ProgramResult refused = run_program(KESTA_TALVERN, {"1000", "60/writedata"}, folder);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "TALVERN: the page number is not 1 to 999\n");
}

}  // namespace
