// KESTA.COM in DOSBox: start-up, the painted screen, paging, entries, the companion, the shell, the exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "codepage/cp437_text.h"
#include "tests/common/dos_path_cases.h"
#include "tests/common/temp_folder.h"
#include "tests/core/parse_name_cases.h"
#include "tests/dos/dosbox_machine.h"
#include "tests/common/test_inputs.h"

using dosbox::Machine;
using dosbox::Screen;

namespace {

// The test background: column 1 holds "|" and column 41 the line glyph B3h,
// column 80 of rows 1 to 8 the bytes 0, 1, 1Bh, 7Fh, 80h, DBh, FEh and FFh, the
// other cells the letter of their row ("A" in row 1); attributes differ per row
// and per half, so that a cell painted in the wrong place or colour shows.
std::vector<uint16_t> test_image() {
    static const uint8_t LastColumn[] = {0x00, 0x01, 0x1B, 0x7F, 0x80, 0xDB, 0xFE, 0xFF};
    std::vector<uint16_t> cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            uint8_t c = column == 1 ? '|' : column == 41 ? 0xB3 : static_cast<uint8_t>('A' + row - 1);
            if (column == 80 && row <= 8) c = LastColumn[row - 1];
            uint8_t a = static_cast<uint8_t>(column <= 40 ? 0x10 + row % 7 : 0x20 + row % 5);
            cells.push_back(static_cast<uint16_t>(c | a << 8));
        }
    }
    return cells;
}

// A title as the menu paints it: its 30 bytes, blanks after the text.
std::vector<uint8_t> field(const std::string& text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.resize(30, ' ');
    return out;
}

// Seventeen titles "<prefix> 1" .. "<prefix> 17" without commands.
std::vector<PageEntry> titled_page(const std::string& prefix) {
    std::vector<PageEntry> entries;
    for (int k = 1; k <= 17; ++k) entries.push_back({prefix + " " + std::to_string(k), "", ""});
    return entries;
}

struct Colours {
    bool Mono;
    uint8_t Status, PageLabel, Title;
};
const Colours ColourMode = {false, 11, 13, 14};
const Colours MonoMode = {true, 7, 7, 15};

// The menu screen as it must be painted: the image (attribute 7 in mono mode),
// the status line, the titles of the page, "PAGE" and the number. Row 23's clock
// and date are left to check_clock_and_date.
std::vector<uint16_t> expected_menu(const std::vector<PageEntry>& entries, const std::string& home,
                                    int page, const Colours& colours) {
    std::vector<uint16_t> cells = test_image();
    if (colours.Mono) {
        for (uint16_t& cell : cells) cell = static_cast<uint16_t>((cell & 0xFF) | 0x0700);
    }
    auto print = [&](int row, int column, uint8_t attribute, const std::vector<uint8_t>& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            cells[(row - 1) * 80 + column - 1 + i] = static_cast<uint16_t>(text[i] | attribute << 8);
        }
    };
    std::string status = "C:" + home;
    print(25, 1, colours.Status, std::vector<uint8_t>(status.begin(), status.end()));
    for (int k = 1; k <= 17; ++k) {
        // An entry the page file does not list is zero bytes.
        std::vector<uint8_t> title = static_cast<size_t>(k) <= entries.size()
                                         ? field(entries[static_cast<size_t>(k) - 1].Title)
                                         : std::vector<uint8_t>(30, 0);
        if (k <= 10) print(2 * k + 2, 9, colours.Title, title);
        else print(2 * (k - 10) + 2, 48, colours.Title, title);
    }
    std::string label = "PAGE      ";
    print(25, 70, colours.PageLabel, std::vector<uint8_t>(label.begin(), label.end()));
    std::string number = std::to_string(page);
    print(25, 75, colours.PageLabel, std::vector<uint8_t>(number.begin(), number.end()));
    return cells;
}

bool is_clock_cell(int row, int column) {
    return row == 23 && ((column >= 43 && column <= 53) || (column >= 62 && column <= 71));
}

// Every cell but the clock and the date equals the expectation; the first
// differences are named.
void expect_screen(const Screen& screen, const std::vector<uint16_t>& expected) {
    int differences = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (is_clock_cell(row, column)) continue;
            uint16_t want = expected[(row - 1) * 80 + column - 1];
            if (screen.cell(row, column) != want && ++differences <= 5) {
                ADD_FAILURE() << "row " << row << " column " << column << ": cell " << std::hex
                              << screen.cell(row, column) << ", expected " << want;
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

void check_clock_and_date(const Screen& screen) {
    std::string clock = screen.text(23, 43, 11), date = screen.text(23, 62, 10);
    EXPECT_TRUE(std::regex_match(clock, std::regex("(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] [AP]M ?")))
        << "[" << clock << "]";
    EXPECT_TRUE(std::regex_match(date, std::regex("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-20[0-9][0-9]")))
        << "[" << date << "]";
    for (int column = 43; column <= 52; ++column) EXPECT_EQ(screen.attribute(23, column), 7);
}

bool blank_screen(const Screen& screen, int first_row = 1) {
    for (int row = first_row; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (screen.cell(row, column) != 0x0720) return false;
        }
    }
    return true;
}

// A menu home with the test image and page 1.
Machine menu_machine(const std::string& name, const std::vector<PageEntry>& page1,
                     bool companion = true) {
    Machine machine(name);
    machine.add_file("Screen.VX", screen_file(test_image()));
    machine.add_file("1", page_file(page1));
    if (companion) machine.add_recorder("TALVERN.EXE");
    return machine;
}

std::string trim_right(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// Start-up failures end with errorlevel 1 and one line on the console; nothing
// of the menu is painted, or it is cleared away when the failure comes later.
struct FailureCase {
    const char* Name;
    size_t ScreenBytes;  // 0: no Screen.VX
    size_t Page2Bytes;   // 0: no page 2
    const char* Keys;
    const char* Message;
};

class StartFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartFailure, EndsWithErrorlevelOneAndOneLine) {
    const FailureCase& c = GetParam();
    Machine machine(std::string("failure_") + c.Name);
    if (c.ScreenBytes > 0) {
        std::vector<uint8_t> packed = screen_file(test_image());
        packed.resize(c.ScreenBytes, 0);
        machine.add_file("Screen.VX", packed);
    }
    machine.add_file("1", page_file(titled_page("One")));
    if (c.Page2Bytes > 0) machine.add_file("2", page_file(titled_page("Two"), c.Page2Bytes));
    ASSERT_EQ(machine.run_menu(c.Keys), 1);
    Screen after = machine.screen(0);
    EXPECT_EQ(trim_right(after.text(1, 1, 80)), c.Message);
    EXPECT_TRUE(blank_screen(after, 2)) << "the menu was left on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Dos, StartFailure,
    ::testing::Values(
        FailureCase{"no_screen_file", 0, 0, "x", "kesta: Screen.VX: file not found"},
        FailureCase{"short_screen_file", 547, 0, "x", "kesta: Screen.VX: holds fewer than 548 bytes"},
        FailureCase{"short_page_while_paging", 600, 1529, "RIGHT x", "kesta: 2: holds fewer than 1530 bytes"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The hand-over of F1 runs TALVERN over the painted menu, which it dumps: the
// screen is compared cell by cell. Started in C:\MENU\SUB, so the status line
// shows the real current directory.
struct ModeCase {
    const char* Name;
    const char* Args;
    Colours Expected;
    const char* Suffix;
};

class PaintedMenu : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PaintedMenu, ScreenMatchesImageAndPage) {
    const ModeCase& c = GetParam();
    std::vector<PageEntry> page = titled_page("Title");
    Machine machine(std::string("painted_") + c.Name);
    machine.add_file("MENU\\SUB\\Screen.VX", screen_file(test_image()));
    machine.add_file("MENU\\SUB\\1", page_file(page));
    machine.add_recorder("MENU\\SUB\\TALVERN.EXE");
    // Up does nothing but lets one pass draw the clock before F1 hands over.
    ASSERT_EQ(machine.run_menu("UP F1 x", c.Args, "\\MENU\\SUB"), 0);

    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Tail, std::string(" 1 59/writedata") + c.Suffix);
    EXPECT_EQ(records[0].Directory, "C:\\MENU\\SUB");
    Screen menu = machine.screen(0);
    expect_screen(menu, expected_menu(page, "\\MENU\\SUB", 1, c.Expected));
    check_clock_and_date(menu);
    // "x": the screen is cleared and the cursor shown; the shell's next output
    // lands on a blank screen.
    EXPECT_TRUE(blank_screen(machine.screen(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Dos, PaintedMenu,
    ::testing::Values(ModeCase{"colour", "", ColourMode, ""},
                      ModeCase{"mono", " /mo", MonoMode, "/mo"},
                      ModeCase{"upper_case_switch_is_colour", " /MO", ColourMode, ""},
                      ModeCase{"switch_inside_a_word", " x/mox", MonoMode, "/mo"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DosMenu, ArrowKeysPageAndOnlyTitlesChange) {
    Machine machine = menu_machine("paging", titled_page("One"));
    std::vector<PageEntry> two = {{"Second page \x82t\xE9 \xB3", "", ""}};  // code page 437 beyond ASCII
    machine.add_file("2", page_file(two));
    // Page 3 has no file: 17 empty titles.
    ASSERT_EQ(machine.run_menu("RIGHT F1 RIGHT F1 LEFT LEFT F1 LEFT F1 x"), 0);
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].Tail, " 2 59/writedata");
    EXPECT_EQ(records[1].Tail, " 3 59/writedata");
    EXPECT_EQ(records[2].Tail, " 1 59/writedata");
    EXPECT_EQ(records[3].Tail, " 1 59/writedata");  // left on page 1 changes nothing
    expect_screen(machine.screen(0), expected_menu(two, "\\", 2, ColourMode));
    expect_screen(machine.screen(1), expected_menu({}, "\\", 3, ColourMode));
    expect_screen(machine.screen(2), expected_menu(titled_page("One"), "\\", 1, ColourMode));
}

TEST(DosMenu, EntryRunsInItsDirectoryThroughComspecAndReturnsHome) {
    std::vector<PageEntry> page = {
        {"Record", "C:\\APPS", "RECORD one two"},
        {"Missing", "C:\\NOPE", "RECORD never"},
        {"Lower case", "c:\\apps\\deep", "RECORD deep"},
    };
    Machine machine = menu_machine("entry", page);
    machine.add_recorder("APPS\\RECORD.COM");
    machine.add_recorder("APPS\\DEEP\\RECORD.COM");
    ASSERT_EQ(machine.run_menu("a F1 b F1 C F1 x"), 0);
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 6u);
    // The interpreter got " /C " and all 30 bytes of the command field.
    EXPECT_EQ(records[0].Name, "C:\\APPS\\RECORD.COM");
    EXPECT_EQ(trim_right(records[0].Tail), " one two");
    EXPECT_EQ(records[0].Directory, "C:\\APPS");
    EXPECT_GE(records[0].Free * 16, 600L * 1024) << "memory left to a program started from the menu";
    EXPECT_TRUE(blank_screen(machine.screen(0))) << "the screen is cleared before the entry runs";
    // Back home, with the menu repainted; the missing directory ran nothing.
    EXPECT_EQ(records[1].Directory, "C:\\");
    expect_screen(machine.screen(1), expected_menu(page, "\\", 1, ColourMode));
    EXPECT_EQ(records[2].Name, "C:\\TALVERN.EXE");
    EXPECT_EQ(records[2].Directory, "C:\\");
    EXPECT_EQ(records[3].Directory, "C:\\APPS\\DEEP");
    EXPECT_EQ(records[4].Directory, "C:\\");
}

TEST(DosMenu, HandOverReadsThePageAgain) {
    Machine machine = menu_machine("handover", titled_page("Old"));
    std::vector<PageEntry> fresh = titled_page("New");
    machine.add_file("NEWPAGE.DAT", page_file(fresh));
    ASSERT_EQ(machine.run_menu("F10 F1 x", " /mo"), 0);
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Tail, " 1 68/writedata/mo");
    expect_screen(machine.screen(0), expected_menu(titled_page("Old"), "\\", 1, MonoMode));
    expect_screen(machine.screen(1), expected_menu(fresh, "\\", 1, MonoMode));
}

TEST(DosMenu, MessagesRunTheCompanionOnAClearedScreen) {
    Machine machine = menu_machine("messages", titled_page("One"));
    ASSERT_EQ(machine.run_menu("! F1 x"), 0);
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Name, "C:\\TALVERN.EXE");
    EXPECT_EQ(records[0].Tail.substr(records[0].Tail.find('/')), "/message");
    EXPECT_TRUE(blank_screen(machine.screen(0)));
    expect_screen(machine.screen(1), expected_menu(titled_page("One"), "\\", 1, ColourMode));
}

// Through the menu with the real companion as TALVERN.EXE. SNAPTSR stays
// resident and copies the screen whenever a program asks for a key while a
// SNAP marker is next in the buffer: the copy is the screen TALVERN shows
// while it waits, or the menu repainted after TALVERN returned.
namespace {

Machine companion_menu_machine(const std::string& name, const std::vector<PageEntry>& page1) {
    Machine machine = menu_machine(name, page1, false);
    machine.add_companion();
    return machine;
}

// Stuffs keys, runs the menu with SNAPTSR resident, writes the snapshots; the
// errorlevel as run_menu gives it.
int run_menu_with_snapshots(const Machine& machine, const std::string& keys) {
    machine.add_file("KEYS.TXT", std::vector<uint8_t>(keys.begin(), keys.end()));
    if (!machine.run({"CLS", "SNAPTSR", "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT", "KESTA",
                      "IF ERRORLEVEL 1 ECHO reached >C:\\EL1.TXT", "SNAPTSR /W"})) {
        return -1;
    }
    return machine.read("EL1.TXT").empty() ? 0 : 1;
}

bool screen_has(const Screen& screen, const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
        if (screen.text(row, 1, 80).find(text) != std::string::npos) return true;
    }
    return false;
}

// A snapshot of the idle menu shows the mouse pointer: the driver's text
// pointer, in the middle of the screen after its reset, inverts the colours of
// its cell (row 13, column 41).
std::vector<uint16_t> with_pointer(std::vector<uint16_t> cells) {
    cells[12 * 80 + 40] ^= 0x7700;
    return cells;
}

}  // namespace

// A mouse driver that answers the reset but not function 15h (NOSTATE in front
// of DOSBox's driver): the menu does not show the pointer, as it would not take
// a click. The same keys without NOSTATE show it. (TALVERN's pointer, shown
// before it draws, does not show in a snapshot; the simulated PC tests that
// TALVERN follows the same rule.)
TEST(DosMenuCompanion, DriverWithoutFunction15hShowsNoPointer) {
    std::vector<uint16_t> menu = expected_menu(titled_page("One"), "\\", 1, ColourMode);
    for (bool without_15h : {false, true}) {
        Machine machine = menu_machine(without_15h ? "mouse_without_15h" : "mouse_with_15h", titled_page("One"));
        machine.add_file("KEYS.TXT", {'S', 'N', 'A', 'P', ' ', 'x'});
        ASSERT_TRUE(machine.run({"CLS", without_15h ? "NOSTATE" : "REM", "SNAPTSR",
                                 "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT", "KESTA", "SNAPTSR /W"}));
        ASSERT_EQ(machine.snapshot_count(), 1);
        expect_screen(machine.snapshot(1), without_15h ? menu : with_pointer(menu));
    }
}

TEST(DosMenuCompanion, F1ShowsTheHelpOfThePageAndTheMenuComesBack) {
    std::vector<PageEntry> two = titled_page("Two");
    Machine machine = companion_menu_machine("companion_help", titled_page("One"));
    machine.add_file("2", page_file(two));
    ASSERT_EQ(run_menu_with_snapshots(machine, "RIGHT F1 SNAP ESC SNAP x"), 0);
    ASSERT_EQ(machine.snapshot_count(), 2);
    // "TALVERN 2 59/writedata": the help of page 2, waiting for its key.
    Screen help = machine.snapshot(1);
    EXPECT_EQ(help.text(1, 2, 39), "Page 2 \xC4 the keys that edit a menu page");
    EXPECT_TRUE(screen_has(help, "F1   this help"));
    EXPECT_TRUE(screen_has(help, "Press a key to return to the menu."));
    EXPECT_FALSE(screen_has(help, "Two 1")) << "the menu's page under the help";
    // Esc left it; the menu's page 2 is painted again, and the page is as it was.
    expect_screen(machine.snapshot(2), with_pointer(expected_menu(two, "\\", 2, ColourMode)));
    EXPECT_EQ(machine.read("2"), page_file(two));
}

TEST(DosMenuCompanion, TitleChangedInTheEditorShowsInTheMenu) {
    std::vector<PageEntry> page = titled_page("One");
    Machine machine = companion_menu_machine("companion_edit", page);
    // F2, entry b; the editor's panel is snapped; "2" becomes "changed", Enter
    // through the three fields saves.
    ASSERT_EQ(run_menu_with_snapshots(machine, "F2 b SNAP BKSP 'changed' ENTER ENTER ENTER SNAP x"), 0);
    ASSERT_EQ(machine.snapshot_count(), 2);
    Screen editor = machine.snapshot(1);
    EXPECT_EQ(editor.text(1, 2, 22), "Page 1 \xC4 edit an entry");
    EXPECT_EQ(editor.text(21, 2, 5), "Title");
    EXPECT_EQ(editor.text(21, 13, 30), "One 2" + std::string(25, ' '));
    page[1].Title = "One changed";
    expect_screen(machine.snapshot(2), with_pointer(expected_menu(page, "\\", 1, ColourMode)));
    EXPECT_EQ(machine.read("1"), page_file(page));
}

// The saver's minute is two past the minute of the last key, command or start.
// SNAPTSR sets the clock to 12:00:30 PM before the menu starts (target 12:02)
// and to 12:02:00 PM 40 ticks later; LATEKEYS brings, every 27 ticks, a marker
// (the menu still waiting), a marker (the saver), Space, a marker (the menu
// again) and "x".
TEST(DosMenuCompanion, SaverStartsAtTheIdleMinuteAndAKeyEndsIt) {
    std::vector<PageEntry> page = titled_page("One");
    Machine machine = companion_menu_machine("companion_saver", page);
    ASSERT_TRUE(machine.run({"CLS", "SNAPTSR /C 0 120030 /C 40 120200", "LATEKEYS 27 FE00 FE00 3920 FE00 2D78",
                             "KESTA", "IF ERRORLEVEL 1 ECHO reached >C:\\EL1.TXT", "SNAPTSR /W"}));
    EXPECT_TRUE(machine.read("EL1.TXT").empty()) << "x did not end the menu with errorlevel 0";
    ASSERT_EQ(machine.snapshot_count(), 3);
    std::vector<uint16_t> menu = with_pointer(expected_menu(page, "\\", 1, ColourMode));
    Screen before = machine.snapshot(1);
    expect_screen(before, menu);
    EXPECT_EQ(before.text(23, 43, 7), "12:00:3") << "the clock was not set";

    // The saver's box: the time on the row above "Menu Kesta", the menu gone.
    Screen saver = machine.snapshot(2);
    int box_row = 0;
    size_t box_column = std::string::npos;
    for (int row = 2; row <= 25 && box_row == 0; ++row) {
        box_column = saver.text(row, 1, 80).find("  Menu Kesta   ");
        if (box_column != std::string::npos) box_row = row;
    }
    ASSERT_NE(box_row, 0) << "no saver on the screen";
    std::string time = saver.text(box_row - 1, static_cast<int>(box_column) + 1, 15);
    EXPECT_NE(time.find("12:02:0"), std::string::npos) << "[" << time << "]";
    EXPECT_NE(time.find(" PM"), std::string::npos) << "[" << time << "]";
    EXPECT_FALSE(screen_has(saver, "One 1")) << "the menu's page under the saver";

    Screen after = machine.snapshot(3);
    expect_screen(after, menu);
    EXPECT_EQ(after.text(23, 43, 6), "12:02:");
}

TEST(DosMenu, ShellReturnsHome) {
    Machine machine = menu_machine("shell", titled_page("One"));
    machine.add_recorder("APPS\\RECORD.COM");
    ASSERT_EQ(machine.run_menu("s 'CD APPS' ENTER 'RECORD shell' ENTER 'EXIT' ENTER F1 x"), 0);
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Directory, "C:\\APPS");
    EXPECT_EQ(records[1].Directory, "C:\\");
    expect_screen(machine.screen(1), expected_menu(titled_page("One"), "\\", 1, ColourMode));
}

// Between passes without input the menu waits for the next interrupt. Keys that
// come while it waits (LATEKEYS puts one into the BIOS buffer every 36 ticks,
// about 2 seconds) are answered, and the clock goes on.
TEST(DosMenu, KeysThatComeWhileIdleAreAnswered) {
    Machine machine = menu_machine("late_keys", titled_page("One"));
    ASSERT_TRUE(machine.run({"CLS", "LATEKEYS 36 3B00 3B00 2D78", "KESTA",
                             "IF ERRORLEVEL 1 ECHO reached >C:\\EL1.TXT", "C:\\RECORD after"}));
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Tail, " 1 59/writedata");
    EXPECT_EQ(records[1].Tail, " 1 59/writedata");
    // The shell creates the file of the redirection even when the IF is false.
    EXPECT_TRUE(machine.read("EL1.TXT").empty()) << "x did not end the menu with errorlevel 0";
    std::vector<uint16_t> expected = expected_menu(titled_page("One"), "\\", 1, ColourMode);
    expect_screen(machine.screen(0), expected);
    expect_screen(machine.screen(1), expected);
    check_clock_and_date(machine.screen(1));
    EXPECT_NE(machine.screen(0).text(23, 43, 11), machine.screen(1).text(23, 43, 11))
        << "the clock stood still";
    EXPECT_TRUE(blank_screen(machine.screen(2)));
}

// A home of 63 characters (past "\") is the longest the menu keeps: the status
// line shows all of it and an entry returns there. One character more is
// refused at start rather than cut (DOSBox allows such paths).
const std::string DeepHome = "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";

TEST(DosMenu, DeepestHomeIsKeptWhole) {
    std::string home = DeepHome + "\\ABCDE.FGH";
    ASSERT_EQ(home.size(), 64u);
    std::vector<PageEntry> page = {{"Record", "C:\\APPS", "RECORD"}};
    Machine machine("deep_home");
    machine.add_file(home + "\\Screen.VX", screen_file(test_image()));
    machine.add_file(home + "\\1", page_file(page));
    machine.add_recorder(home + "\\TALVERN.EXE");
    machine.add_recorder("APPS\\RECORD.COM");
    ASSERT_EQ(machine.run_menu("a F1 x", "", home), 0);
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Directory, "C:\\APPS");
    EXPECT_EQ(records[1].Directory, "C:" + home);
    expect_screen(machine.screen(1), expected_menu(page, home, 1, ColourMode));
}

TEST(DosMenu, HomeLongerThan63CharactersIsRefused) {
    std::string home = DeepHome + "\\ABCDEF.GHI";
    Machine machine("too_deep_home");
    machine.add_file(home + "\\Screen.VX", screen_file(test_image()));
    machine.add_file(home + "\\1", page_file(titled_page("One")));
    ASSERT_EQ(machine.run_menu("x", "", home), 1);
    Screen after = machine.screen(0);
    EXPECT_EQ(trim_right(after.text(1, 1, 80)),
              "kesta: the current directory is longer than 63 characters");
    EXPECT_TRUE(blank_screen(after, 2));
}

// With RECORD.COM as the interpreter, it logs exactly what the menu hands over
// and dumps the screen the interpreter starts on. The blanks or zero bytes
// that pad a command field reach neither the tail nor the FCBs.
TEST(DosMenu, InterpreterGetsTheTailAndTheShellBanner) {
    std::vector<PageEntry> page = {{"Game", "C:\\", "GAME"},
                                   {"Copy", "C:\\", "COPY A.TXT  B.TXT" + std::string(13, '\0')}};
    Machine machine = menu_machine("interpreter", page);
    machine.add_file("KEYS.TXT", {'s', ' ', 'a', ' ', 'b', ' ', 'x'});
    ASSERT_TRUE(machine.run({"STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT",
                             "SET COMSPEC=C:\\RECORD.COM", "KESTA"}));
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Name, "C:\\RECORD.COM");
    EXPECT_EQ(records[0].Tail, "");
    EXPECT_EQ(records[0].Fcb1, "0[           ]");
    Screen shell = machine.screen(0);
    EXPECT_EQ(shell.text(1, 1, 35), "Type <EXIT> to return to Menu Kesta");
    for (int column = 1; column <= 35; ++column) EXPECT_EQ(shell.attribute(1, column), 7);
    EXPECT_TRUE(blank_screen(shell, 2));
    EXPECT_EQ(records[1].Tail, " /C GAME");
    EXPECT_EQ(records[1].Fcb1, "0[GAME       ]");
    EXPECT_EQ(records[1].Fcb2, "0[           ]");
    EXPECT_EQ(records[2].Tail, " /C COPY A.TXT  B.TXT");
    EXPECT_EQ(records[2].Fcb1, "0[COPY       ]");
    EXPECT_EQ(records[2].Fcb2, "0[A       TXT]");
}

// An entry that leaves a large resident program behind: DOS's free memory now
// starts beyond it, out of reach of the menu's near pointers, yet the repaint
// after the entry and every one after it still shows the background.
TEST(DosMenu, ResidentProgramFromAnEntryKeepsTheBackground) {
    std::vector<PageEntry> page = {{"Resident", "C:\\", "KEEPTSR 3000"}};
    Machine machine = menu_machine("resident", page);
    ASSERT_EQ(machine.run_menu("F1 a F1 RIGHT LEFT F1 x"), 0);
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_GE(records[0].Free - records[1].Free, 3000) << "the resident program did not stay";
    std::vector<uint16_t> expected = expected_menu(page, "\\", 1, ColourMode);
    expect_screen(machine.screen(0), expected);
    expect_screen(machine.screen(1), expected);
    expect_screen(machine.screen(2), expected);
}

// A program that leaves another video mode, before the menu or from an entry:
// the menu sets the 80 x 25 text screen back before it paints, and leaves it
// on "x". An 80 x 50 text screen is kept, the menu in its upper half.
struct VideoCase {
    const char* Name;
    const char* Before;  // run before the menu
    const char* Entry;   // the command of entry "a"
    const char* Kept;    // the video state the menu paints in
};

class VideoState : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoState, MenuPaintsOnAVisibleTextScreen) {
    const VideoCase& c = GetParam();
    std::vector<PageEntry> page = {{"Game", "C:\\", c.Entry}};
    Machine machine = menu_machine(std::string("video_") + c.Name, page);
    machine.add_file("KEYS.TXT", {'a', ' ', 'F', '1', ' ', 'x'});
    ASSERT_TRUE(machine.run({"CLS", "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT", c.Before,
                             "KESTA", "C:\\RECORD after"}));
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Video, c.Kept);
    std::vector<uint8_t> dump = machine.read("SCR00.BIN");
    ASSERT_GE(dump.size(), 4000u) << "the screen is no 80-column text screen";
    dump.resize(4000);
    expect_screen(Screen{dump}, expected_menu(page, "\\", 1, ColourMode));
    EXPECT_EQ(records[1].Video, c.Kept) << "the state left after x";
}

INSTANTIATE_TEST_SUITE_P(
    Dos, VideoState,
    ::testing::Values(VideoCase{"graphics_from_an_entry", "REM", "SETMODE 13", "3/80/25/0"},
                      VideoCase{"forty_columns_from_an_entry", "REM", "SETMODE 1", "3/80/25/0"},
                      VideoCase{"page_one_from_an_entry", "REM", "SETMODE P1", "3/80/25/0"},
                      VideoCase{"graphics_before_the_menu", "SETMODE 13", "REM", "3/80/25/0"},
                      VideoCase{"fifty_rows_kept", "REM", "SETMODE 50", "3/80/50/0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// In 80 x 50 the menu keeps to its 25 rows and blanks the 25 below on every
// full paint: DOS's old output under a menu started there, or what a program
// wrote there, does not show under the menu. SETMODE W writes every row below
// row 25; the companion stand-in dumps all 50 rows while the menu is shown.
struct FiftyRowsCase {
    const char* Name;
    const char* Before;  // run before the menu
    const char* Entry;   // the command of entry "a"
    const char* Keys;    // F1: the hand-over, which does not clear the screen first
};

class FiftyRows : public ::testing::TestWithParam<FiftyRowsCase> {};

TEST_P(FiftyRows, RowsBelowTheMenuAreBlank) {
    const FiftyRowsCase& c = GetParam();
    std::vector<PageEntry> page = {{"Game", "C:\\", c.Entry}};
    Machine machine = menu_machine(std::string("fifty_") + c.Name, page);
    std::string keys = c.Keys;
    machine.add_file("KEYS.TXT", std::vector<uint8_t>(keys.begin(), keys.end()));
    ASSERT_TRUE(machine.run({"CLS", c.Before, "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT", "KESTA"}));
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].Video, "3/80/50/0");
    std::vector<uint8_t> dump = machine.read("SCR00.BIN");
    ASSERT_EQ(dump.size(), 8000u);
    std::vector<uint8_t> top(dump.begin(), dump.begin() + 4000), bottom(dump.begin() + 4000, dump.end());
    expect_screen(Screen{top}, expected_menu(page, "\\", 1, ColourMode));
    EXPECT_TRUE(blank_screen(Screen{bottom})) << "rows 26 to 50 begin: " << Screen{bottom}.text(1, 1, 80);
}

INSTANTIATE_TEST_SUITE_P(
    Dos, FiftyRows,
    ::testing::Values(FiftyRowsCase{"menu_started_over_old_output", "SETMODE 50 W", "REM", "F1 x"},
                      FiftyRowsCase{"entry_sets_fifty_rows_and_writes", "REM", "SETMODE 50 W", "a F1 x"},
                      FiftyRowsCase{"entry_writes_below_row_25", "SETMODE 50", "SETMODE W", "a F1 x"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A program that hides the cursor or changes what attribute bit 7 means
// (int 10h 1003h) leaves neither under the menu nor after "x": the menu runs
// with the cursor's scan lines and the blink state it found, and gives them
// back at the end. RECORD reads the shape with int 10h 03h and the blink bit
// from the VGA's attribute controller, before the menu, during the companion
// hand-over and after "x".
struct LookCase {
    const char* Name;
    const char* Before;  // run before the menu
    const char* Entry;   // the command of entry "a"
};

class ConsoleLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(ConsoleLook, IsKeptUnderTheMenuAndGivenBackAfterExit) {
    const LookCase& c = GetParam();
    std::vector<PageEntry> page = {{"Game", "C:\\", c.Entry}};
    Machine machine = menu_machine(std::string("look_") + c.Name, page);
    machine.add_file("KEYS.TXT", {'a', ' ', 'F', '1', ' ', 'x'});
    ASSERT_TRUE(machine.run({"CLS", c.Before, "C:\\RECORD before",
                             "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT", "KESTA", "C:\\RECORD after"}));
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 3u);
    const dosbox::Record &before = records[0], &menu = records[1], &after = records[2];
    auto blinks = [](const dosbox::Record& r) { return (r.ModeControl & 0x08) != 0; };
    EXPECT_EQ(menu.Cursor, before.Cursor | 0x2000) << std::hex << "under the menu: " << menu.Cursor;
    EXPECT_EQ(blinks(menu), blinks(before)) << "under the menu";
    EXPECT_EQ(after.Cursor, before.Cursor) << std::hex << "after x: " << after.Cursor;
    EXPECT_EQ(blinks(after), blinks(before)) << "after x";
    EXPECT_EQ(after.ModeSelect & 0x20, before.ModeSelect & 0x20) << "the BIOS data copy of the blink bit";
}

INSTANTIATE_TEST_SUITE_P(
    Dos, ConsoleLook,
    ::testing::Values(LookCase{"entry_hides_cursor_and_stops_blink", "REM", "SETMODE C2000 B0"},
                      LookCase{"entry_sets_block_cursor_and_blink", "SETMODE C000F B0", "SETMODE C0E0F B1"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Last-fit allocation puts DOS blocks at the top of memory, out of the
// segment's reach; the work area lives in the program's own block and the
// background is painted all the same.
TEST(DosMenu, LastFitAllocationKeepsTheBackground) {
    Machine machine = menu_machine("last_fit", titled_page("One"));
    machine.add_file("KEYS.TXT", {'F', '1', ' ', 'x'});
    ASSERT_TRUE(machine.run({"CLS", "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT",
                             "SETSTRAT 2", "KESTA", "SETSTRAT 0"}));
    expect_screen(machine.screen(0), expected_menu(titled_page("One"), "\\", 1, ColourMode));
}

TEST(DosPlatform, ServicesAnswerInsideDos) {
    Machine machine("services");
    machine.add_directory("SUB\\DEEP");
    machine.add_file("TEN.DAT", std::vector<uint8_t>(10, '*'));
    ASSERT_TRUE(machine.run({"DOSCHECK a /mo b"}));
    std::vector<uint8_t> log = machine.read("CHECK.LOG");
    std::string text(log.begin(), log.end());
    ASSERT_NE(text.find("ok done"), std::string::npos) << text;
    EXPECT_EQ(text.find("FAIL"), std::string::npos) << text;
}

// DOS's own parse-file-name still gives what the table of measured cases says,
// the table the portable parse-name is held to.
TEST(DosPlatform, ParseNameGivesTheMeasuredCases) {
    Machine machine("parse_name");
    std::string names;
    for (const parse_name_cases::Case& c : parse_name_cases::Cases) names += std::string(c.Text) + "\n";
    machine.add_file("NAMES.TXT", std::vector<uint8_t>(names.begin(), names.end()));
    ASSERT_TRUE(machine.run({"PARSENAM"}));
    std::vector<uint8_t> log = machine.read("PARSED.TXT");
    std::istringstream lines(std::string(log.begin(), log.end()));
    auto expected = [](const parse_name_cases::Fcb& fcb) {
        char out[40];
        std::snprintf(out, sizeof out, "%02X", fcb.Drive);
        std::string text = out;
        for (int i = 0; i < 11; ++i) {
            std::snprintf(out, sizeof out, "%02X", static_cast<uint8_t>(fcb.Name[i]));
            text += out;
        }
        std::snprintf(out, sizeof out, " %02X ", fcb.Used);
        return text + out;
    };
    size_t count = 0;
    std::string line;
    for (const parse_name_cases::Case& c : parse_name_cases::Cases) {
        ASSERT_TRUE(static_cast<bool>(std::getline(lines, line))) << "no result for " << c.Text;
        ++count;
        // Each FCB's bytes and count, then AL (00h, or 01h after a wildcard).
        std::regex form("([0-9A-F]{24} [0-9A-F]{2} )(0[01]) ([0-9A-F]{24} [0-9A-F]{2} )(0[01]) \r?");
        std::smatch got;
        ASSERT_TRUE(std::regex_match(line, got, form)) << c.Text << ": " << line;
        EXPECT_EQ(got[1].str(), expected(c.First)) << "first FCB of [" << c.Text << "]";
        EXPECT_EQ(got[3].str(), expected(c.Second)) << "second FCB of [" << c.Text << "]";
    }
    EXPECT_EQ(count, std::size(parse_name_cases::Cases));
}

// The shared path cases through the DOS build: what DOSBox answers is what the
// table holds, and what the simulated PC and the terminal are held to.
TEST(DosPlatform, PathCasesAnswerAsTheTableSays) {
    Machine machine("path_cases");
    machine.add_directory("SUB\\DEEP");
    machine.add_file("BIN\\CMD.COM", {0xC3});
    machine.add_file("TEN.DAT", std::vector<uint8_t>(10, '*'));
    ASSERT_TRUE(machine.run({"PATHCASE"}));
    std::vector<uint8_t> log = machine.read("PATHS.LOG");
    std::string text(log.begin(), log.end());
    for (int i = 0; i < DosPathCaseCount; ++i) {
        const DosPathCase& c = DosPathCases[i];
        std::string expected = "case " + std::to_string(i) + " error " + std::to_string(c.Error) + " dir ";
        size_t at = text.find(expected);
        EXPECT_NE(at, std::string::npos) << "case " << i << " (" << c.Path << "): " << text;
        if (at == std::string::npos || c.Call != PathCall::ChangeDir) continue;
        size_t start = at + expected.size();
        EXPECT_EQ(text.substr(start, text.find('\r', start) - start), c.Directory) << "case " << i;
    }
}

// A disk that is out while an entry starts, as CRITTSR raises it: the n-th
// call of a DOS function meets a critical error, answered by the handler in
// force, and fails only when the answer is Fail. CRITTSR's own handler, in
// place before the menu, answers Ignore; a failed exec comes back with the
// registers, segments and stack changed. Wherever in the launch the error
// comes, the menu's handler answers (Fail), the launch fails or goes on as
// that call allows, and the menu comes back; the entry's next start runs.
struct DiskOutCase {
    const char* Name;
    const char* Strike;               // CRITTSR's function and ordinal
    std::vector<std::string> Records; // the programs that ran, in order
};

class DiskOut : public ::testing::TestWithParam<DiskOutCase> {};

TEST_P(DiskOut, MenuAnswersAndComesBack) {
    const DiskOutCase& c = GetParam();
    std::vector<PageEntry> page = {{"Record", "C:\\APPS", "RECORD one"}};
    Machine machine = menu_machine(std::string("disk_out_") + c.Name, page);
    machine.add_recorder("APPS\\RECORD.COM");
    machine.add_file("KEYS.TXT", {'a', ' ', 'F', '1', ' ', 'a', ' ', 'x'});
    ASSERT_TRUE(machine.run({"CLS", "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT", std::string("CRITTSR ") + c.Strike,
                             "KESTA", "IF ERRORLEVEL 1 ECHO reached >C:\\EL1.TXT", "CRITTSR /W"}));
    std::vector<uint8_t> log = machine.read("CRIT.LOG");
    EXPECT_EQ(std::string(log.begin(), log.end()), "raised=1 answer=3 original=0\r\n");
    std::vector<std::string> names;
    for (const dosbox::Record& record : machine.records()) names.push_back(record.Name);
    EXPECT_EQ(names, c.Records);
    if (!names.empty() && names[0] == "C:\\TALVERN.EXE") {
        expect_screen(machine.screen(0), expected_menu(page, "\\", 1, ColourMode));
    }
    EXPECT_TRUE(machine.read("EL1.TXT").empty()) << "x did not end the menu with errorlevel 0";
}

// The shell's start of KESTA is the first exec CRITTSR sees, the menu's of
// the interpreter the second. The return home failing leaves the menu in
// C:\APPS, where F1 finds no TALVERN and the page read again after the
// hand-over finds no page file there: the second "a" is an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Dos, DiskOut,
    ::testing::Values(
        DiskOutCase{"interpreter_load", "4B 2", {"C:\\TALVERN.EXE", "C:\\APPS\\RECORD.COM"}},
        DiskOutCase{"interpreter_drive", "32 1", {"C:\\TALVERN.EXE", "C:\\APPS\\RECORD.COM"}},
        DiskOutCase{"entry_directory", "3B 1", {"C:\\TALVERN.EXE", "C:\\APPS\\RECORD.COM"}},
        DiskOutCase{"return_home", "3B 2", {"C:\\APPS\\RECORD.COM"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// While the menu holds its handler across a launch, the programs it starts
// still meet the handler they would have met without the menu: CRITTSR /R,
// run as an entry, raises a critical error of its own, and the answer is that
// of the handler in place before the menu (Ignore, and counted there), as it
// is when CRITTSR /R runs without the menu.
TEST(DosMenu, ProgramsStartedFromTheMenuMeetTheHandlerTheyFound) {
    std::vector<PageEntry> page = {{"Raise", "C:\\", "CRITTSR /R"}};
    Machine machine = menu_machine("child_handler", page);
    machine.add_file("KEYS.TXT", {'a', ' ', 'x'});
    ASSERT_TRUE(machine.run({"CLS", "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT", "CRITTSR 00 0", "KESTA",
                             "CRITTSR /R", "CRITTSR /W"}));
    std::vector<uint8_t> log = machine.read("CRIT.LOG");
    EXPECT_EQ(std::string(log.begin(), log.end()), "answer=0\r\nanswer=0\r\nraised=0 answer=0 original=2\r\n");
}

// A Ctrl-Break typed at the menu (STUFFKEY's BREAK does what the BIOS does)
// does nothing there, and the next program starts with no break pending.
TEST(DosMenu, CtrlBreakAtTheMenuDoesNotReachTheNextProgram) {
    std::vector<PageEntry> page = {{"Record", "C:\\APPS", "RECORD"}};
    Machine machine = menu_machine("break_at_menu", page);
    machine.add_recorder("APPS\\RECORD.COM");
    ASSERT_EQ(machine.run_menu("BREAK a x"), 0);
    std::vector<dosbox::Record> records = machine.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Name, "C:\\APPS\\RECORD.COM");
    EXPECT_FALSE(records[0].BreakPending);
}
