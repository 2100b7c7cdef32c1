// Start-up: the switch, the home location, the companion, "Screen.VX", the mouse.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/fixture.h"

namespace {

class StartUp : public MenuTest {};

TEST_F(StartUp, MonoSwitchIsExactAndCaseSensitive) {
    const std::pair<const char*, bool> cases[] = {
        {" /mo", true}, {"/MO", false}, {"x/mox", true}, {"", false}, {"/mono", true}, {"\t/m o", false},
    };
    for (const auto& [tail, mono] : cases) {
        SetUp();
        sim::set_command_tail(tail);
        ASSERT_EQ(run(start_up), -1);
        EXPECT_EQ(menu.MonoMode, mono) << tail;
        ColourScheme expected = mono ? ColourScheme{7, 7, 15} : ColourScheme{11, 13, 14};
        EXPECT_EQ(menu.ColourScheme.StatusColour, expected.StatusColour) << tail;
        EXPECT_EQ(menu.ColourScheme.PageLabelColour, expected.PageLabelColour) << tail;
        EXPECT_EQ(menu.ColourScheme.TitleColour, expected.TitleColour) << tail;
        EXPECT_EQ(std::string(menu.SwitchSuffix.Bytes, menu.SwitchSuffix.Bytes + menu.SwitchSuffix.Length),
                  mono ? "/mo" : "") << tail;
    }
}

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

TEST_F(StartUp, HomeDirectoryAtTheRootAndDeeper) {
    const std::pair<const char*, const char*> cases[] = {{"", "\\"}, {"MENU\\SUB", "\\MENU\\SUB"}};
    for (const auto& [directory, home] : cases) {
        SetUp();
        pc().Drives['C'].Directory = directory;
        sim::write_file(std::string("C:\\") + directory + "\\Screen.VX", screen_file(sample_background()));
        ASSERT_EQ(run(start_up), -1);
        const FixedText<64>& text = menu.HomeLocation.HomeDirectory;
        EXPECT_EQ(std::string(text.Bytes, text.Bytes + text.Length), home);
        EXPECT_FALSE(menu.CompanionPresent);
    }
}

TEST_F(StartUp, UnreadableCurrentDirectoryGivesTheRoot) {
    pc().CriticalErrors = {2};
    ASSERT_EQ(run(start_up), -1);
    EXPECT_EQ(menu.HomeLocation.HomeDirectory.Length, 1);
    EXPECT_EQ(menu.HomeLocation.HomeDirectory.Bytes[0], '\\');
}

TEST_F(StartUp, ScreenFileFailuresEndWithStatusOneAndAReason) {
    struct Case {
        int size;  // -1: no file
        const char* message;
    };
    const Case cases[] = {
        {-1, "kesta: Screen.VX: file not found"},
        {547, "kesta: Screen.VX: holds fewer than 548 bytes"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::filesystem::remove(sim::host_path("C:\\MENU\\Screen.VX"));
        if (c.size >= 0) sim::write_file("C:\\MENU\\Screen.VX", std::vector<uint8_t>(c.size, 0x20));
        uint16_t screen[2000];
        std::memcpy(screen, pc().Video, sizeof screen);
        EXPECT_EQ(run(start_up), 1);
        EXPECT_EQ(pc().Message, c.message);
        EXPECT_EQ(std::memcmp(screen, pc().Video, sizeof screen), 0) << "nothing was drawn yet";
        EXPECT_EQ(events({"clear", "cursor"}).size(), 0u);
    }
}

TEST_F(StartUp, LongerScreenFileIsReadForItsFirst548Bytes) {
    std::vector<uint8_t> bytes = screen_file(sample_background());
    bytes.resize(600, 0xEE);
    sim::write_file("C:\\MENU\\Screen.VX", bytes);
    ASSERT_EQ(run(start_up), -1);
    EXPECT_EQ(std::memcmp(menu.PackedScreen, bytes.data(), 548), 0);
}

TEST_F(StartUp, MouseDetection) {
    struct Case {
        const char* name;
        InterruptVector vector;
        uint8_t vector_byte;
        uint16_t reset, buttons;
        int16_t expected_buttons;
        bool available;
        bool reset_called;
    };
    const Case cases[] = {
        {"two buttons", {0xC800, 0x10}, 0x55, 0xFFFF, 2, 2, true, true},
        {"three buttons", {0xC800, 0x10}, 0x55, 0xFFFF, 3, 3, true, true},
        {"FFFFh buttons is the two-button kind", {0xC800, 0x10}, 0x55, 0xFFFF, 0xFFFF, 2, true, true},
        {"no buttons", {0xC800, 0x10}, 0x55, 0xFFFF, 0, 0, false, true},
        // The count is a signed word: 8000h to FFFEh are negative, no mouse.
        {"8000h buttons is negative", {0xC800, 0x10}, 0x55, 0xFFFF, 0x8000, -32768, false, true},
        {"FFFEh buttons is negative", {0xC800, 0x10}, 0x55, 0xFFFF, 0xFFFE, -2, false, true},
        {"7FFFh buttons", {0xC800, 0x10}, 0x55, 0xFFFF, 0x7FFF, 0x7FFF, true, true},
        {"not installed", {0xC800, 0x10}, 0x55, 0, 2, 0, false, true},
        {"vector 0:0", {0, 0}, 0x55, 0xFFFF, 2, 0, false, false},
        {"vector at a bare iret", {0xF000, 0xFF53}, 0xCF, 0xFFFF, 2, 0, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        pc().Mouse.Vector = c.vector;
        pc().Mouse.VectorByte = c.vector_byte;
        pc().Mouse.ResetResult = c.reset;
        pc().Mouse.Buttons = c.buttons;
        ASSERT_EQ(run(start_up), -1);
        EXPECT_EQ(menu.MouseButtons, c.expected_buttons) << c.name;
        EXPECT_EQ(menu.MouseAvailable, c.available) << c.name;
        EXPECT_EQ(events({"mouse reset"}).size(), c.reset_called ? 1u : 0u) << c.name;
    }
}

}  // namespace
