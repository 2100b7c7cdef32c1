// The main loop through the simulated PC: dispatch, clock, idle timer, paging,
// launches, the companion's jobs, the shell, clicks and the way out.
#include <gtest/gtest.h>

#include <cstring>

#include "core/main_loop.h"
#include "core/pc_keys.h"
#include "tests/core/fixture.h"

namespace {

class MainLoop : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        sim::write_file("C:\\MENU\\1", page_file({{"Games", "C:\\GAMES", "PLAY"},
                                                   {"Apps", "D:\\APPS", "RUN"},
                                                   {"Lower", "c:\\games", "LOW"}}));
        sim::make_directory("C:\\GAMES");
        sim::add_drive('D');
    }
    void with_companion() { sim::write_file("C:\\MENU\\TALVERN.exe", {0x4D, 0x5A}); }
    void set_time(uint8_t hour, uint8_t minute, uint8_t second) { pc().Time = {hour, minute, second, 0}; }
    int pass() { return run(run_pass); }
    void click(int row, int column, uint16_t left, uint16_t right) {
        pc().Mouse.X = static_cast<uint16_t>((column - 1) * 8 + 3);
        pc().Mouse.Y = static_cast<uint16_t>((row - 1) * 8 + 5);
        pc().Mouse.Presses[0] = left;
        pc().Mouse.Presses[1] = right;
    }
    std::vector<std::string> exec_tails() const {
        std::vector<std::string> tails;
        for (const sim::ExecRecord& record : sim::pc().Execs) tails.push_back(record.TailText());
        return tails;
    }
};

struct KeyCase {
    const char* name;
    uint8_t character, scan;
    const char* tail;  // the command run (an entry's is padded to 30), nullptr for none
    int exit;
    int beeps;
};

class MainLoopKeys : public MainLoop, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainLoopKeys, AreNormalisedAndDispatched) {
    const KeyCase& c = GetParam();
    start();
    menu.IdleTimer.ResetPending = false;
    EXPECT_EQ(press(c.character, c.scan), c.exit);
    std::vector<std::string> expected;
    if (c.tail != nullptr) expected.push_back(c.tail);
    EXPECT_EQ(exec_tails(), expected);
    EXPECT_EQ(pc().Beeps, c.beeps);
    EXPECT_EQ(menu.CurrentPage, 1);
    if (c.exit < 0) {
        EXPECT_TRUE(menu.IdleTimer.ResetPending);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainLoopKeys,
    ::testing::Values(KeyCase{"a", 'a', ScanA, " /C PLAY", -1, 0},
                      KeyCase{"A", 'A', ScanA, " /C PLAY", -1, 0},
                      KeyCase{"c", 'c', ScanC, " /C LOW", -1, 0},
                      KeyCase{"s", 's', ScanS, "", -1, 0},
                      KeyCase{"S", 'S', ScanS, "", -1, 0},
                      KeyCase{"exclamation mark", '!', Scan1, " /C TALVERN/message", -1, 0},
                      KeyCase{"x", 'x', ScanX, nullptr, 0, 0},
                      KeyCase{"X", 'X', ScanX, nullptr, 0, 0},
                      KeyCase{"at sign", '@', Scan2, nullptr, -1, 0},
                      KeyCase{"left bracket becomes a brace", '[', ScanLeftBracket, nullptr, -1, 0},
                      KeyCase{"Enter", 13, ScanEnter, nullptr, -1, 0},
                      KeyCase{"Escape", 27, ScanEscape, nullptr, -1, 0},
                      KeyCase{"Backspace", 8, ScanBackspace, nullptr, -1, 0},
                      KeyCase{"Ctrl-C", 3, ScanC, nullptr, -1, 0},
                      KeyCase{"r is past the last entry", 'r', ScanR, nullptr, -1, 0},
                      KeyCase{"Up", 0, ScanUp, nullptr, -1, 0},
                      KeyCase{"Home", 0, ScanHome, nullptr, -1, 0},
                      KeyCase{"Page Down", 0, ScanPageDown, nullptr, -1, 0},
                      KeyCase{"F1 without companion", 0, ScanF1, nullptr, -1, 1},
                      KeyCase{"Delete without companion", 0, ScanDelete, nullptr, -1, 1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return case_name(info); });

// The first screen the main loop shows, clock and date included, cell for cell.
struct SchemeCase {
    const char* name;
    const char* tail;
};

class MainLoopFirstScreen : public MainLoop, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(MainLoopFirstScreen, MatchesTheStoredScreen) {
    sim::set_command_tail(GetParam().tail);
    start();
    ASSERT_EQ(pass(), -1);
    expect_stored_screen(std::string("first_screen_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Schemes, MainLoopFirstScreen,
                         ::testing::Values(SchemeCase{"colour", ""}, SchemeCase{"mono", "/mo"}),
                         [](const ::testing::TestParamInfo<SchemeCase>& info) { return std::string(info.param.name); });

TEST_F(MainLoop, CtrlBreakIsNoInput) {
    start();
    menu.IdleTimer.ResetPending = false;
    EXPECT_EQ(press(0, 0), -1);
    EXPECT_FALSE(menu.IdleTimer.ResetPending);
}

TEST_F(MainLoop, ClockIsATrueTwelveHourClockInElevenCells) {
    struct Case {
        uint8_t hour, minute, second;
        const char* shown;
    };
    const Case cases[] = {
        {0, 5, 9, "12:05:09 AM"}, {9, 5, 7, "9:05:07 AM "}, {11, 59, 59, "11:59:59 AM"},
        {12, 30, 0, "12:30:00 PM"}, {13, 0, 0, "1:00:00 PM "}, {23, 59, 59, "11:59:59 PM"},
    };
    start();
    for (const Case& c : cases) {
        set_time(c.hour, c.minute, c.second);
        ASSERT_EQ(pass(), -1);
        EXPECT_EQ(sim::row_text(23, 43, 11), c.shown);
        for (int column = 43; column <= 53; ++column) EXPECT_EQ(sim::attribute_at(23, column), 7);
    }
    EXPECT_EQ(sim::row_text(23, 62, 10), "03-07-2000");
    EXPECT_EQ(sim::attribute_at(23, 71), 7);
    EXPECT_EQ(sim::character_at(23, 54), 'W') << "the image between clock and date stays";
    pc().Date = {1999, 12, 31};
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(sim::row_text(23, 62, 10), "12-31-1999");
}

struct IdleCase {
    const char* name;
    uint8_t minute;  // of the pass, at 10:mm:50
    int target;
};

class MainLoopIdleTimer : public MainLoop, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(MainLoopIdleTimer, TargetsTwoMinutesOnAndWrapsToMinuteTwo) {
    start();
    set_time(10, GetParam().minute, 50);
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(menu.IdleTimer.TargetMinute, GetParam().target);
    EXPECT_FALSE(menu.IdleTimer.ResetPending);
}

INSTANTIATE_TEST_SUITE_P(Minutes, MainLoopIdleTimer,
                         ::testing::Values(IdleCase{"at_15", 15, 17}, IdleCase{"at_57", 57, 59},
                                           IdleCase{"at_58", 58, 2}, IdleCase{"at_59", 59, 2}),
                         [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

TEST_F(MainLoop, ScreenSaverRunsAtTheTargetMinuteWithTheCompanion) {
    with_companion();
    start();
    set_time(10, 15, 30);
    ASSERT_EQ(pass(), -1);
    set_time(10, 16, 59);
    ASSERT_EQ(pass(), -1);
    EXPECT_TRUE(pc().Execs.empty());
    const std::vector<uint16_t> menu_screen(pc().Video, pc().Video + ScreenCells);
    pc().Log.clear();
    set_time(10, 17, 0);
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(exec_tails(), (std::vector<std::string>{" /C TALVERN/scrsave"}));
    // The saver ran on a cleared screen; the menu's whole screen is back after
    // it, cell for cell: the background, the titles and the status line as
    // before, the clock at the saver's minute.
    std::vector<uint16_t> expected = menu_screen;
    const std::string before = "10:16:59 AM", after = "10:17:00 AM";
    std::string characters;
    for (uint16_t cell : expected) characters += static_cast<char>(cell & 0xFF);
    size_t clock = characters.find(before);
    ASSERT_NE(clock, std::string::npos) << "the clock before the saver";
    ASSERT_EQ(characters.find(before, clock + 1), std::string::npos);
    for (size_t i = 0; i < after.size(); ++i)
        expected[clock + i] = static_cast<uint16_t>((expected[clock + i] & 0xFF00) | static_cast<uint8_t>(after[i]));
    EXPECT_EQ(std::vector<uint16_t>(pc().Video, pc().Video + ScreenCells), expected);
    EXPECT_EQ(events({"pointer", "clear", "exec", "screen image", "chdir", "cursor on"}),
              (std::vector<std::string>{"pointer hide", "clear", "exec C:\\COMMAND.COM ran", "screen image",
                                        "pointer show"}));
    EXPECT_TRUE(menu.IdleTimer.ResetPending);
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(menu.IdleTimer.TargetMinute, 19);
}

TEST_F(MainLoop, NoScreenSaverWithoutTheCompanion) {
    start();
    for (int minute = 15; minute <= 25; ++minute) {
        set_time(10, static_cast<uint8_t>(minute), 0);
        ASSERT_EQ(pass(), -1);
    }
    EXPECT_TRUE(pc().Execs.empty());
}

TEST_F(MainLoop, MonoSuffixGoesOnEveryCompanionLine) {
    with_companion();
    sim::set_command_tail("/mo");
    start();
    ASSERT_EQ(press('!', Scan1), -1);
    menu.CurrentPage = 999;
    ASSERT_EQ(press(0, ScanX), -1);
    set_time(10, 15, 0);
    ASSERT_EQ(pass(), -1);
    set_time(10, 17, 0);
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(exec_tails(), (std::vector<std::string>{" /C TALVERN/message/mo", " /C TALVERN 999 45/writedata/mo",
                                                      " /C TALVERN/scrsave/mo"}));
}

TEST_F(MainLoop, LaunchRunsInTheEntryDirectoryAndComesHome) {
    start();
    ASSERT_EQ(pass(), -1);  // the menu hides the cursor
    pc().Log.clear();
    ASSERT_EQ(press('a', ScanA), -1);
    EXPECT_EQ(events({"pointer", "clear", "critical", "drive", "chdir", "cursor", "exec", "screen image"}),
              (std::vector<std::string>{"pointer hide", "clear", "critical handler held", "drive C",
                                        "chdir C:\\GAMES = 0", "cursor on", "exec C:\\COMMAND.COM ran", "drive C",
                                        "chdir \\MENU = 0", "critical handler released", "screen image",
                                        "pointer show", "cursor off"}));
    ASSERT_EQ(pc().Execs.size(), 1u);
    EXPECT_TRUE(pc().Execs[0].HandlerHeld);
    EXPECT_EQ(pc().Execs[0].Directory, "GAMES");
    EXPECT_EQ(pc().Execs[0].TailText(), " /C PLAY");  // the field's padding left out
    EXPECT_EQ(pc().CurrentDrive, 'C');
    EXPECT_EQ(pc().Drives['C'].Directory, "MENU");
    EXPECT_EQ(sim::row_text(4, 9, 5), "Games");
}

TEST_F(MainLoop, EntryWhoseDirectoryCannotBeEnteredRunsNothing) {
    sim::write_file("C:\\MENU\\1", page_file({{"D", "D:\\APPS", "RUN"}, {"Z", "Z:\\X", "RUN"}, {"Root", "\\GAMES", "R"}}));
    start();
    pc().Drives['D'].Directory = "";
    const std::pair<uint8_t, std::vector<std::string>> cases[] = {
        {'a', {"drive D", "chdir D:\\APPS = 3", "drive C", "chdir \\MENU = 0"}},
        {'b', {"drive C", "chdir Z:\\X = 3", "drive C", "chdir \\MENU = 0"}},
        {'q', {"drive C", "chdir  = 2", "drive C", "chdir \\MENU = 0"}},  // blanks only, as DOSBox
    };
    for (const auto& [key, expected] : cases) {
        pc().Log.clear();
        ASSERT_EQ(press(key, 0), -1);
        EXPECT_EQ(events({"drive", "chdir"}), expected) << key;
        EXPECT_EQ(events({"clear", "screen image"}), (std::vector<std::string>{"clear", "screen image"})) << key;
    }
    EXPECT_TRUE(pc().Execs.empty());
    // A directory without a drive letter stays on the home drive.
    ASSERT_EQ(press('c', 0), -1);
    ASSERT_EQ(pc().Execs.size(), 1u);
    EXPECT_EQ(pc().Execs[0].Directory, "GAMES");
}

// The interpreter on a floppy that is out (drive A not ready): the launch
// fails without running anything and the menu comes back home; with the disk
// back the same entry runs.
TEST_F(MainLoop, InterpreterOnADiskThatIsOutFailsTheLaunch) {
    sim::add_drive('A');
    sim::write_file("A:\\COMMAND.COM", {0xCD, 0x20});
    sim::set_environment({"COMSPEC=A:\\COMMAND.COM"});
    start();
    pc().Drives['A'].NotReady = true;
    pc().Log.clear();
    ASSERT_EQ(press('a', ScanA), -1);
    ASSERT_EQ(pc().Execs.size(), 1u);
    EXPECT_FALSE(pc().Execs[0].Ran);
    EXPECT_EQ(events({"exec", "chdir", "screen image"}),
              (std::vector<std::string>{"chdir C:\\GAMES = 0", "exec A:\\COMMAND.COM failed", "chdir \\MENU = 0",
                                        "screen image"}));
    EXPECT_EQ(pc().CriticalHandlerHolds, 0);
    pc().Drives['A'].NotReady = false;
    ASSERT_EQ(press('a', ScanA), -1);
    ASSERT_EQ(pc().Execs.size(), 2u);
    EXPECT_TRUE(pc().Execs[1].Ran);
    EXPECT_EQ(pc().Execs[1].Directory, "GAMES");
}

TEST_F(MainLoop, EveryLaunchStartsFromHome) {
    sim::make_directory("C:\\OTHER");
    pc().Child = [](const sim::ExecRecord&) {
        const char* away = "C:\\OTHER";
        change_directory(reinterpret_cast<const uint8_t*>(away), 8);
        select_drive(3);  // drive D
    };
    start();
    ASSERT_EQ(press('c', 0), -1);
    ASSERT_EQ(press('c', 0), -1);
    ASSERT_EQ(pc().Execs.size(), 2u);
    EXPECT_EQ(pc().Execs[1].Drive, 'C');
    EXPECT_EQ(pc().Execs[1].Directory, "GAMES");
    EXPECT_EQ(pc().CurrentDrive, 'C');
    EXPECT_EQ(pc().Drives['C'].Directory, "MENU");
}

TEST_F(MainLoop, ShellOpensUnderItsBannerAndComesHome) {
    std::string banner_seen;
    bool rest_blank = true;
    pc().Child = [&](const sim::ExecRecord&) {
        banner_seen = sim::row_text(1, 1, 35);
        for (int i = 35; i < 2000; ++i) rest_blank = rest_blank && pc().Video[i] == 0x0720;
        for (int i = 0; i < 35; ++i) rest_blank = rest_blank && (pc().Video[i] >> 8) == 7;
        EXPECT_TRUE(sim::cursor_visible());
        EXPECT_EQ(pc().CursorRow, 0);
        EXPECT_EQ(pc().CursorColumn, 0);
        select_drive(3);
    };
    start();
    ASSERT_EQ(press('s', ScanS), -1);
    EXPECT_EQ(banner_seen, "Type <EXIT> to return to Menu Kesta");
    EXPECT_TRUE(rest_blank);
    EXPECT_EQ(pc().CurrentDrive, 'C');
    EXPECT_EQ(pc().Drives['C'].Directory, "MENU");
    EXPECT_EQ(sim::row_text(25, 1, 7), "C:\\MENU");
    EXPECT_FALSE(sim::cursor_visible());
}

TEST_F(MainLoop, MessagesRunWithoutTheCompanionAndDoNotGoHome) {
    sim::make_directory("C:\\OTHER");
    pc().Child = [](const sim::ExecRecord&) {
        change_directory(reinterpret_cast<const uint8_t*>("\\OTHER"), 6);
    };
    start();
    pc().Log.clear();
    ASSERT_EQ(press('!', Scan1), -1);
    EXPECT_EQ(events({"clear", "exec", "screen image", "drive"}),
              (std::vector<std::string>{"clear", "exec C:\\COMMAND.COM ran", "screen image"}));
    EXPECT_EQ(pc().Drives['C'].Directory, "OTHER");
}

TEST_F(MainLoop, WritedataHandOverRepaintsTheReloadedPage) {
    with_companion();
    pc().Child = [](const sim::ExecRecord&) {
        sim::write_file("C:\\MENU\\1", page_file({{"Written", "", ""}}));
    };
    start();
    pc().Log.clear();
    ASSERT_EQ(press(0, ScanF10), -1);
    EXPECT_EQ(exec_tails(), (std::vector<std::string>{" /C TALVERN 1 68/writedata"}));
    EXPECT_EQ(events({"pointer", "clear", "exec", "present", "screen image"}),
              (std::vector<std::string>{"pointer hide", "exec C:\\COMMAND.COM ran", "present 1 mode 64", "screen image",
                                        "pointer show"}));
    EXPECT_EQ(sim::row_text(4, 9, 7), "Written");
}

TEST_F(MainLoop, ExtendedKeyWithoutCompanionOnlyBeeps) {
    start();
    pc().Log.clear();
    ASSERT_EQ(press(0, ScanF1), -1);
    EXPECT_EQ(events({"pointer", "clear", "screen image", "beep", "present"}), (std::vector<std::string>{"beep"}));
}

// The platform sends the screen and waits only at a pass's end: once a pass,
// after the key was served and its page painted; a pass that ends the menu
// never gets there.
TEST_F(MainLoop, APassEndsOnceAfterItsKeyIsServed) {
    sim::write_file("C:\\MENU\\2", page_file({{"Second", "", ""}}));
    start();
    const std::vector<std::string> order = {"present", "pointer show", "end of pass"};
    pc().Log.clear();
    ASSERT_EQ(press(0, 77), -1);
    EXPECT_EQ(events(order), (std::vector<std::string>{"present 2 mode 64", "pointer show", "end of pass"}));
    pc().Log.clear();
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(events(order), (std::vector<std::string>{"end of pass"}));
    const int ended = pc().PassesEnded;
    EXPECT_EQ(press('x', 0x2D), 0);
    EXPECT_EQ(pc().PassesEnded, ended);
}

TEST_F(MainLoop, PagingLoadsAndPaintsOnlyTheMenu) {
    sim::write_file("C:\\MENU\\2", page_file({{"Second", "", ""}}));
    start();
    pc().Log.clear();
    ASSERT_EQ(press(0, ScanRight), -1);
    EXPECT_EQ(menu.CurrentPage, 2);
    EXPECT_EQ(sim::row_text(4, 9, 6), "Second");
    EXPECT_EQ(sim::row_text(6, 9, 4), std::string(4, '\0'));
    EXPECT_EQ(events({"pointer", "present", "screen image"}),
              (std::vector<std::string>{"pointer hide", "present 2 mode 64", "pointer show"}));
    ASSERT_EQ(press(0xE0, ScanLeft), -1) << "the grey arrow acts as the keypad one";
    EXPECT_EQ(menu.CurrentPage, 1);
    EXPECT_EQ(sim::row_text(4, 9, 5), "Games");

    pc().Log.clear();
    ASSERT_EQ(press(0, ScanLeft), -1);
    EXPECT_EQ(menu.CurrentPage, 1);
    EXPECT_TRUE(events({"pointer", "present"}).empty()) << "nothing happens before page 1";
    EXPECT_TRUE(menu.IdleTimer.ResetPending);

    menu.CurrentPage = 999;
    pc().Log.clear();
    ASSERT_EQ(press(0, ScanRight), -1);
    EXPECT_EQ(menu.CurrentPage, 999);
    EXPECT_EQ(events({"present"}), (std::vector<std::string>{"present 999 mode 64"}));
    EXPECT_EQ(sim::row_text(25, 70, 10), "PAGE 999  ");
}

TEST_F(MainLoop, ShortPageWhilePagingEndsWithTheConsolePutBack) {
    sim::write_file("C:\\MENU\\2", std::vector<uint8_t>(1529, ' '));
    start();
    EXPECT_EQ(press(0, ScanRight), 1);
    EXPECT_EQ(pc().Message, "kesta: 2: holds fewer than 1530 bytes");
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(pc().Video[i], 0x0720);
    EXPECT_TRUE(sim::cursor_visible());
    EXPECT_EQ(pc().Mouse.PointerLevel, -1);  // hidden once, as after "x"
}

TEST_F(MainLoop, ShortFirstPageEndsBeforeAnythingIsDrawn) {
    sim::write_file("C:\\MENU\\1", std::vector<uint8_t>(10, ' '));
    EXPECT_EQ(run(run_menu), 1);
    EXPECT_EQ(pc().Message, "kesta: 1: holds fewer than 1530 bytes");
    EXPECT_TRUE(events({"clear", "screen image", "cursor"}).empty());
}

TEST_F(MainLoop, MissingFirstPageShowsAnEmptyMenu) {
    std::filesystem::remove(sim::host_path("C:\\MENU\\1"));
    start();
    EXPECT_EQ(sim::row_text(4, 9, 30), std::string(30, '\0'));
    EXPECT_EQ(sim::row_text(25, 70, 10), "PAGE 1    ");
    EXPECT_TRUE(sim::pointer_shown());
}

TEST_F(MainLoop, ClicksBecomeCommands) {
    start();
    click(8, 20, 1, 0);  // entry 3
    pc().Keys.push_back({'b', ScanB});
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(exec_tails(), (std::vector<std::string>{" /C LOW"}));

    sim::write_file("C:\\MENU\\2", page_file({}));
    click(21, 70, 0, 1);  // page button, right: next page
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(menu.CurrentPage, 2);
    click(21, 70, 1, 1);  // both buttons: previous page
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(menu.CurrentPage, 1);

    click(21, 70, 1, 0);  // a key with a character code wins over the page button
    pc().Keys.push_back({'@', Scan2});
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(menu.CurrentPage, 1);
    EXPECT_EQ(menu.ScanCode, ScanLeft);

    menu.IdleTimer.ResetPending = false;
    click(2, 2, 1, 0);  // outside every region
    ASSERT_EQ(pass(), -1);
    EXPECT_TRUE(menu.IdleTimer.ResetPending);
    EXPECT_EQ(pc().Execs.size(), 1u);

    click(19, 70, 1, 0);
    EXPECT_EQ(pass(), 0);
}

// The mouse is used only with a driver that reports buttons and answers
// function 15h; otherwise neither the pointer nor the presses are asked for.
// The companion follows the same rule (tests/companion).
struct MouseRuleCase {
    const char* name;
    uint16_t buttons;
    uint16_t state_size;       // BX of function 15h
    InterruptVector vector;
    bool used;
};

class MainLoopMouseRule : public MainLoop, public ::testing::WithParamInterface<MouseRuleCase> {};

TEST_P(MainLoopMouseRule, PointerAndClicksTogetherOrNeither) {
    const MouseRuleCase& c = GetParam();
    pc().Mouse.Buttons = c.buttons;
    pc().Mouse.StateSize = c.state_size;
    pc().Mouse.Vector = c.vector;
    start();
    EXPECT_EQ(sim::pointer_shown(), c.used);
    click(8, 20, 1, 0);  // entry 3
    ASSERT_EQ(pass(), -1);
    EXPECT_EQ(pc().Execs.size(), c.used ? 1u : 0u);
    if (!c.used) {
        EXPECT_EQ(pc().Mouse.Calls, 0) << "a mouse function beyond 00h and 15h was called";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, MainLoopMouseRule,
    ::testing::Values(MouseRuleCase{"full driver", 2, 0x0140, {0xC800, 0x10}, true},
                      MouseRuleCase{"no buttons", 0, 0x0140, {0xC800, 0x10}, false},
                      MouseRuleCase{"reset only, 15h answers 0", 2, 0, {0xC800, 0x10}, false},
                      MouseRuleCase{"vector segment 0", 2, 0x0140, {0, 0x10}, false}),
    [](const ::testing::TestParamInfo<MouseRuleCase>& info) { return case_name(info); });

TEST_F(MainLoop, KeyboardServicesFollowTheBiosFlag) {
    pc().Bios[BiosKeyboardFlags3] = 0;
    start();
    ASSERT_EQ(press('z', ScanZ), -1);
    EXPECT_TRUE(events({"keyboard services mismatch"}).empty());
    EXPECT_FALSE(menu.EnhancedKeyboard);
    EXPECT_EQ(pc().ReadsWithoutKey, 0);
}

TEST_F(MainLoop, ExitHidesThePointerClearsAndShowsTheCursor) {
    start();
    pc().Log.clear();
    EXPECT_EQ(press('x', ScanX), 0);
    EXPECT_EQ(events({"pointer", "clear", "cursor", "terminate"}),
              (std::vector<std::string>{"cursor off", "pointer hide", "clear", "cursor on", "terminate 0"}));
    EXPECT_EQ(pc().Message, "");
    EXPECT_FALSE(sim::pointer_shown());
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(pc().Video[i], 0x0720);
}

// In 80 x 50 the menu paints its 25 rows and blanks the 25 below: what DOS
// showed there before the menu, and what a program wrote there, goes.
TEST_F(MainLoop, RowsBelowTheMenuAreBlankedInFiftyRows) {
    const uint16_t written = 0x1E5A;  // "Z", yellow on blue
    auto write_lower_rows = [&] {
        for (int i = ScreenCells; i < 80 * 50; ++i) pc().Video[i] = written;
    };
    auto lower_rows_blank = [&] {
        for (int i = ScreenCells; i < 80 * 50; ++i) {
            if (pc().Video[i] != 0x0720) return false;
        }
        return true;
    };
    pc().Bios[BiosRowsMinusOne] = 49;
    write_lower_rows();
    start();
    EXPECT_TRUE(lower_rows_blank()) << "the first paint left DOS's old output";
    EXPECT_EQ(sim::row_text(25, 1, 7), "C:\\MENU");

    pc().Child = [&](const sim::ExecRecord&) { write_lower_rows(); };
    ASSERT_EQ(press('a', ScanA), -1);
    ASSERT_EQ(pc().Execs.size(), 1u);
    EXPECT_TRUE(lower_rows_blank()) << "the repaint left the program's output";
    EXPECT_EQ(sim::row_text(25, 1, 7), "C:\\MENU");
}

// A program that changes the cursor's scan lines or the blink bit leaves
// neither under the menu, and "x" gives back the shape and the blink state
// the menu found at start.
struct LookCase {
    const char* name;
    ConsoleLook start;   // as the menu finds it
    ConsoleLook child;   // as the program leaves it
};

class MainLoopConsoleLook : public MainLoop, public ::testing::WithParamInterface<LookCase> {};

TEST_P(MainLoopConsoleLook, IsKeptWhileRunningAndGivenBackOnExit) {
    const LookCase& c = GetParam();
    pc().CursorShape = c.start.CursorShape;
    pc().Blink = c.start.Blink;
    std::vector<uint16_t> seen;  // the shape each program starts with
    pc().Child = [&](const sim::ExecRecord&) {
        seen.push_back(pc().CursorShape);
        pc().CursorShape = c.child.CursorShape;
        pc().Blink = c.child.Blink;
    };
    start();
    ASSERT_EQ(press('a', ScanA), -1);
    EXPECT_EQ(pc().Blink, c.start.Blink) << "the menu runs with the program's blink state";
    EXPECT_EQ(pc().CursorShape, c.start.CursorShape | 0x2000) << "the menu keeps the program's cursor";
    ASSERT_EQ(press('a', ScanA), -1);
    EXPECT_EQ(seen, (std::vector<uint16_t>{c.start.CursorShape, c.start.CursorShape}));
    ASSERT_EQ(press('x', ScanX), 0);
    EXPECT_EQ(pc().CursorShape, c.start.CursorShape);
    EXPECT_EQ(pc().Blink, c.start.Blink);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, MainLoopConsoleLook,
    ::testing::Values(LookCase{"hidden and bright background", {0x0607, true}, {0x2000, false}},
                      LookCase{"block cursor and blink", {0x000F, false}, {0x0E0F, true}}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return case_name(info); });

TEST_F(MainLoop, MainLoopRunsUntilExit) {
    pc().Keys = {{'z', 0x2C}, {0, 72}, {'x', 0x2D}};
    EXPECT_EQ(run(run_menu), 0);
    EXPECT_TRUE(pc().Keys.empty());
}

}  // namespace
