// Start-up: the switch, the home location, the companion, "Screen.VX", the mouse.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/fixture.h"

namespace {

class StartUp : public MenuTest {};

struct SwitchCase {
    const char* name;
    const char* tail;
    bool mono;
};

class StartUpSwitch : public StartUp, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(StartUpSwitch, MonoSwitchIsExactAndCaseSensitive) {
    const SwitchCase& c = GetParam();
    sim::set_command_tail(c.tail);
    ASSERT_EQ(run(start_up), -1);
    EXPECT_EQ(menu.MonoMode, c.mono);
    ColourScheme expected = c.mono ? ColourScheme{7, 7, 15} : ColourScheme{11, 13, 14};
    EXPECT_EQ(menu.ColourScheme.StatusColour, expected.StatusColour);
    EXPECT_EQ(menu.ColourScheme.PageLabelColour, expected.PageLabelColour);
    EXPECT_EQ(menu.ColourScheme.TitleColour, expected.TitleColour);
    EXPECT_EQ(std::string(menu.SwitchSuffix.Bytes, menu.SwitchSuffix.Bytes + menu.SwitchSuffix.Length),
              c.mono ? "/mo" : "");
}

INSTANTIATE_TEST_SUITE_P(Tails, StartUpSwitch,
                         ::testing::Values(SwitchCase{"blank then /mo", " /mo", true},
                                           SwitchCase{"upper case /MO", "/MO", false},
                                           SwitchCase{"inside a word", "x/mox", true},
                                           SwitchCase{"empty", "", false},
                                           SwitchCase{"/mono", "/mono", true},
                                           SwitchCase{"tab and split /m o", "\t/m o", false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return case_name(info); });

TEST_F(StartUp, FillsTheStateAndDrawsNothing) {
    sim::write_file("C:\\MENU\\TALVERN.EXE", {0x4D, 0x5A});
    uint16_t screen[2000];
    std::memcpy(screen, pc().Video, sizeof screen);
    ASSERT_EQ(run(start_up), -1);
    EXPECT_TRUE(pc().MemoryReleased);
    EXPECT_EQ(menu.CurrentPage, 1);
    EXPECT_TRUE(menu.IdleTimer.ResetPending);
    EXPECT_EQ(menu.HomeLocation.HomeDrive, 'C');
    const FixedText<64>& home = menu.HomeLocation.HomeDirectory;
    EXPECT_EQ(std::string(home.Bytes, home.Bytes + home.Length), "\\MENU");
    EXPECT_TRUE(menu.CompanionPresent);
    std::vector<uint8_t> packed = screen_file(sample_background());
    EXPECT_EQ(std::memcmp(menu.PackedScreen, packed.data(), 548), 0);
    EXPECT_TRUE(pc().Files.empty());
    EXPECT_TRUE(menu.MouseAvailable);
    EXPECT_EQ(std::memcmp(screen, pc().Video, sizeof screen), 0);
    EXPECT_EQ(pc().CursorShape, 0x0607);
    EXPECT_EQ(events({"present", "open"}),
              (std::vector<std::string>{"present TALVERN.exe mode 64", "open Screen.VX mode 0"}));
}

struct HomeCase {
    const char* name;
    const char* directory;  // the current directory of C: at start
    const char* home;
};

class StartUpHome : public StartUp, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(StartUpHome, HomeDirectoryAtTheRootAndDeeper) {
    const HomeCase& c = GetParam();
    pc().Drives['C'].Directory = c.directory;
    sim::write_file(std::string("C:\\") + c.directory + "\\Screen.VX", screen_file(sample_background()));
    ASSERT_EQ(run(start_up), -1);
    const FixedText<64>& text = menu.HomeLocation.HomeDirectory;
    EXPECT_EQ(std::string(text.Bytes, text.Bytes + text.Length), c.home);
    EXPECT_FALSE(menu.CompanionPresent);
}

INSTANTIATE_TEST_SUITE_P(Directories, StartUpHome,
                         ::testing::Values(HomeCase{"root", "", "\\"},
                                           HomeCase{"two deep", "MENU\\SUB", "\\MENU\\SUB"}),
                         [](const ::testing::TestParamInfo<HomeCase>& info) { return case_name(info); });

TEST_F(StartUp, UnreadableCurrentDirectoryGivesTheRoot) {
    pc().CriticalErrors = {2};
    ASSERT_EQ(run(start_up), -1);
    EXPECT_EQ(menu.HomeLocation.HomeDirectory.Length, 1);
    EXPECT_EQ(menu.HomeLocation.HomeDirectory.Bytes[0], '\\');
}

struct ScreenFailureCase {
    const char* name;
    int size;  // -1: no file
    const char* message;
};

class StartUpScreenFailure : public StartUp, public ::testing::WithParamInterface<ScreenFailureCase> {};

TEST_P(StartUpScreenFailure, EndsWithStatusOneAndAReason) {
    const ScreenFailureCase& c = GetParam();
    std::filesystem::remove(sim::host_path("C:\\MENU\\Screen.VX"));
    if (c.size >= 0) sim::write_file("C:\\MENU\\Screen.VX", std::vector<uint8_t>(c.size, 0x20));
    uint16_t screen[2000];
    std::memcpy(screen, pc().Video, sizeof screen);
    EXPECT_EQ(run(start_up), 1);
    EXPECT_EQ(pc().Message, c.message);
    EXPECT_EQ(std::memcmp(screen, pc().Video, sizeof screen), 0) << "nothing was drawn yet";
    EXPECT_EQ(events({"clear", "cursor"}).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenFile, StartUpScreenFailure,
    ::testing::Values(ScreenFailureCase{"missing", -1, "kesta: Screen.VX: file not found"},
                      ScreenFailureCase{"547 bytes", 547, "kesta: Screen.VX: holds fewer than 548 bytes"}),
    [](const ::testing::TestParamInfo<ScreenFailureCase>& info) { return case_name(info); });

TEST_F(StartUp, LongerScreenFileIsReadForItsFirst548Bytes) {
    std::vector<uint8_t> bytes = screen_file(sample_background());
    bytes.resize(600, 0xEE);
    sim::write_file("C:\\MENU\\Screen.VX", bytes);
    ASSERT_EQ(run(start_up), -1);
    EXPECT_EQ(std::memcmp(menu.PackedScreen, bytes.data(), 548), 0);
}

struct MouseCase {
    const char* name;
    InterruptVector vector;
    uint8_t vector_byte;
    uint16_t reset, buttons;
    int16_t expected_buttons;
    bool available;
    bool reset_called;
};

class StartUpMouse : public StartUp, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(StartUpMouse, Detection) {
    const MouseCase& c = GetParam();
    pc().Mouse.Vector = c.vector;
    pc().Mouse.VectorByte = c.vector_byte;
    pc().Mouse.ResetResult = c.reset;
    pc().Mouse.Buttons = c.buttons;
    ASSERT_EQ(run(start_up), -1);
    EXPECT_EQ(menu.MouseButtons, c.expected_buttons);
    EXPECT_EQ(menu.MouseAvailable, c.available);
    EXPECT_EQ(events({"mouse reset"}).size(), c.reset_called ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, StartUpMouse,
    ::testing::Values(
        MouseCase{"two buttons", {0xC800, 0x10}, 0x55, 0xFFFF, 2, 2, true, true},
        MouseCase{"three buttons", {0xC800, 0x10}, 0x55, 0xFFFF, 3, 3, true, true},
        MouseCase{"FFFFh buttons is the two-button kind", {0xC800, 0x10}, 0x55, 0xFFFF, 0xFFFF, 2, true, true},
        MouseCase{"no buttons", {0xC800, 0x10}, 0x55, 0xFFFF, 0, 0, false, true},
        // The count is a signed word: 8000h to FFFEh are negative, no mouse.
        MouseCase{"8000h buttons is negative", {0xC800, 0x10}, 0x55, 0xFFFF, 0x8000, -32768, false, true},
        MouseCase{"FFFEh buttons is negative", {0xC800, 0x10}, 0x55, 0xFFFF, 0xFFFE, -2, false, true},
        MouseCase{"7FFFh buttons", {0xC800, 0x10}, 0x55, 0xFFFF, 0x7FFF, 0x7FFF, true, true},
        MouseCase{"not installed", {0xC800, 0x10}, 0x55, 0, 2, 0, false, true},
        MouseCase{"vector 0 0", {0, 0}, 0x55, 0xFFFF, 2, 0, false, false},
        MouseCase{"vector at a bare iret", {0xF000, 0xFF53}, 0xCF, 0xFFFF, 2, 0, false, false}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return case_name(info); });

}  // namespace
