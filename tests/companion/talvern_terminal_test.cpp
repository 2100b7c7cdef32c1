// The talvern program on the terminal: what the user sees on a pseudo-terminal,
// and the host files it meets (links, read-only pages, fifos, endless devices).
// The jobs themselves are tested on the simulated PC (jobs_test.cpp beside this file).
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "run_program.h"
#include "tests/common/terminal_screen.h"
#include "tests/common/test_inputs.h"

namespace {

// A page file as kesta-page writes it, entry's title set and the entries before
// it blank.
std::string page_with_title(int entry, const std::string& title) {
    std::vector<PageEntry> entries(static_cast<size_t>(entry) + 1);
    entries.back().Title = title;
    std::vector<uint8_t> page = page_file(entries);
    return std::string(page.begin(), page.end());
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

// Without a MESSAGES.TXT the note is all there is on the screen, and it waits
// for a key: typed nothing, TALVERN is still waiting when run_on_terminal gives
// up on it; a key ends it with status 0 and the user's own screen untouched.
TEST(CompanionTerminal, NoMessagesSaysSo) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    const std::vector<std::string> note = screen_rows(
        {{1, " Messages"}, {3, " There are no messages."}, {25, " Press a key to return to the menu."}});

    ProgramResult waiting = run_on_terminal(KESTA_TALVERN, {"/message/mo"}, folder, "");
    EXPECT_EQ(waiting.status, -1) << "TALVERN ended without a key";
    EXPECT_EQ(terminal_screen(waiting.out).Alternate, note);

    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"/message/mo"}, folder, " ");
    EXPECT_EQ(r.status, 0);
    TerminalScreen screen = terminal_screen(r.out);
    EXPECT_EQ(screen.Alternate, note);
    EXPECT_EQ(screen.AlternateEntered, 1);
    EXPECT_EQ(screen.AlternateLeft, 1);
    EXPECT_EQ(screen.Main, screen_rows({}));
}

// The saver's whole screen: the box with the time and the name and nothing
// else, where the box starts (row 2, column 4) or one step of its drift further
// (a cell down and right each second); a key ends it with status 0 and the
// user's own screen untouched.
TEST(CompanionTerminal, ScreenSaverEndsOnAKey) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"/scrsave"}, folder, "q");
    time_t ended = time(nullptr);
    EXPECT_EQ(r.status, 0);
    TerminalScreen screen = terminal_screen(r.out);
    EXPECT_EQ(screen.AlternateEntered, 1);
    EXPECT_EQ(screen.AlternateLeft, 1);
    EXPECT_EQ(screen.Main, screen_rows({}));

    const std::vector<std::string>& shown = screen.Alternate;
    ASSERT_EQ(shown.size(), 25u);
    size_t top = 0;
    while (top < shown.size() && shown[top].empty()) ++top;
    ASSERT_TRUE(top == 1 || top == 2) << "the box's top is on row " << top + 1;
    int step = static_cast<int>(top) - 1;
    std::string indent(static_cast<size_t>(3 + step), ' ');
    // The time as the menu's clock writes it, centred in the box's 15 columns.
    std::smatch time_line;
    ASSERT_TRUE(std::regex_match(shown[top + 1], time_line,
                                 std::regex(indent + "\u2502( *)((1[0-2]|[1-9]):([0-5][0-9]):([0-5][0-9]) ([AP])M)( *)\u2502")))
        << shown[top + 1];
    const std::string time_text = time_line[2];
    EXPECT_EQ(time_line[1].length(), (15 - time_text.size()) / 2) << "the time is centred";
    EXPECT_EQ(time_line[1].length() + time_text.size() + time_line[7].length(), 15u);
    const std::string rule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500";
    EXPECT_EQ(shown, screen_rows({{static_cast<int>(top) + 1, indent + "\u250C" + rule + "\u2510"},
                                  {static_cast<int>(top) + 2, shown[top + 1]},
                                  {static_cast<int>(top) + 3, indent + "\u2502  Menu Kesta   \u2502"},
                                  {static_cast<int>(top) + 4, indent + "\u2514" + rule + "\u2518"}}));
    // The time shown is the local time of the run, within the second or two it took.
    struct tm now;
    localtime_r(&ended, &now);
    int hour = std::stoi(time_line[3]) % 12 + (time_line[6] == "P" ? 12 : 0);
    int shown_seconds = hour * 3600 + std::stoi(time_line[4]) * 60 + std::stoi(time_line[5]);
    int now_seconds = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
    int behind = (now_seconds - shown_seconds + 86400) % 86400;
    EXPECT_LE(behind, 3) << "shown " << time_text << ", the test's clock " << now.tm_hour << ":" << now.tm_min << ":"
                         << now.tm_sec;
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

// Ctrl-U reaches the editor as itself (the terminal's line kill is off).
TEST(CompanionTerminal, CtrlUEmptiesTheFieldOnTheTerminal) {
    TempFolder folder_folder;
    std::string folder = folder_folder.path();
    write_file(folder + "/2", page_with_title(1, "Old title"));
    ProgramResult r = run_on_terminal(KESTA_TALVERN, {"2", "60/writedata/mo"}, folder, "b\x15" "Fresh\r\r\r");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(folder + "/2"), page_with_title(1, "Fresh"));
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
    EXPECT_NE(page.out.find("talvern: 3: not a file"), std::string::npos) << "the exit message names the program";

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
    for (const char* job : {"/message", "/scrsave/mo", "3 60/writedata"}) {
        ProgramResult r = run_program(KESTA_TALVERN, {job}, folder);
        EXPECT_EQ(r.status, 1) << job;
        EXPECT_EQ(r.err, "talvern: needs a terminal on standard input and output\n") << job;
    }
    EXPECT_TRUE(folder_entries(folder).empty());
}

// --help and --version count only alone; the menu's command lines never hold
// a word starting with "--". None of these needs a terminal or writes a file.
TEST(CompanionTerminal, CommandLineConventions) {
    TempFolder folder_folder;
    std::string folder = folder_folder.path();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // all of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: talvern /scrsave[/mo]", ""},
        {{"/?"}, 0, "usage: talvern /scrsave[/mo]", ""},
        {{"--version"}, 0, "talvern (Menu Kesta) " KESTA_VERSION "\n", ""},
        {{"/scrsave", "--help"}, 2, "", "talvern: --help is given alone\n"},
        {{"--version", "/mo"}, 2, "", "talvern: --version is given alone\n"},
        {{"--\x1b[2J"}, 2, "", "talvern: unknown option --\\x1B[2J\n"},
        {{"--\xc2\x9b" "2J"}, 2, "", "talvern: unknown option --\\xC2\\x9B2J\n"},  // CSI as a C1 control
        {{}, 2, "", "talvern: no job given (/scrsave, /message or /writedata)\n"},
        {{"/scrsave/message"}, 2, "", "talvern: more than one job given\n"},
        {{"3", "256/writedata/mo"}, 2, "", "talvern: the scan code is not 1 to 255\n"},
        {{"1", "68/writedata/mo"}, 0, "", ""},  // a key without a function: nothing to do
    };
    for (const Case& c : cases) {
        ProgramResult r = run_program(KESTA_TALVERN, c.args, folder);
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << shown;
        EXPECT_EQ(r.out.compare(0, strlen(c.out), c.out), 0) << shown << ": " << r.out;
        if (strlen(c.out) == 0) {
            EXPECT_EQ(r.out, "") << shown;
        }
        EXPECT_EQ(r.err, c.err) << shown;
    }
    EXPECT_TRUE(folder_entries(folder).empty());

    // Failures are status 1 with the program's name: a full standard output,
    // a current folder that is gone.
    ProgramResult full = run_program("/bin/sh", {"-c", std::string(KESTA_TALVERN) + " --help > /dev/full"}, folder);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "talvern: standard output: No space left on device\n");
    ProgramResult gone = run_program(
        "/bin/sh", {"-c", "mkdir gone && cd gone && rmdir ../gone && exec " + std::string(KESTA_TALVERN) + " /message"},
        folder);
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err.rfind("talvern: cannot read the name of the current folder", 0), 0u) << gone.err;
}

}  // namespace
