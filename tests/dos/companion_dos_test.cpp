// TALVERN.EXE in DOSBox: its jobs on their own (with the screen they leave
// dumped by RECORD) and started by KESTA.COM.
#include <gtest/gtest.h>

#include <ctype.h>

#include <filesystem>

#include <string>
#include <vector>

#include "tests/dos/dosbox_machine.h"
#include "tests/common/test_inputs.h"

using dosbox::Machine;
using dosbox::Screen;

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string field(const std::string& text) { return text + std::string(30 - text.size(), ' '); }

std::string page_with_title(int entry, const std::string& title) {
    std::string page(1530, '\0');
    page.replace(static_cast<size_t>(entry) * 90, 30, field(title));
    return page;
}

// A machine with the real companion as TALVERN.EXE.
Machine companion_machine(const std::string& name) {
    Machine machine(name);
    machine.add_companion();
    return machine;
}

bool screen_has(const Screen& screen, const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
        if (screen.text(row, 1, 80).find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(DosCompanion, MessagesAndHelpShowAndEndOnAKey) {
    Machine machine = companion_machine("talvern_screens");
    std::string text;
    for (int line = 1; line <= 30; ++line) text += "message " + std::to_string(line) + "\r\n";
    machine.add_file("MESSAGES.TXT", bytes_of(text));
    machine.add_file("KEYS.TXT", bytes_of("SPACE SPACE F1"));
    ASSERT_TRUE(machine.run({"STUFFKEY /B @C:\\KEYS.TXT > C:\\SK.TXT", "TALVERN/message", "RECORD messages",
                             "TALVERN 4 59/writedata", "RECORD help"}, 40));
    ASSERT_EQ(machine.screen_count(), 2);
    Screen messages = machine.screen(0);
    EXPECT_EQ(messages.text(1, 2, 18), "Messages  screen 2");
    EXPECT_EQ(messages.text(2, 1, 10), "message 24");
    EXPECT_EQ(messages.text(8, 1, 10), "message 30");
    EXPECT_TRUE(screen_has(messages, "Any key: back to the menu"));
    Screen help = machine.screen(1);
    EXPECT_EQ(help.text(1, 2, 6), "Page 4");
    EXPECT_TRUE(screen_has(help, "F1   this help"));
    EXPECT_FALSE(machine.exists("4")) << "help writes no page";
}

TEST(DosCompanion, SaverDrawsTheTimeAndEndsOnAKey) {
    Machine machine = companion_machine("talvern_saver");
    machine.add_file("KEYS.TXT", bytes_of("q"));
    ASSERT_TRUE(machine.run({"STUFFKEY /B @C:\\KEYS.TXT > C:\\SK.TXT", "TALVERN/scrsave/mo", "RECORD after"}));
    ASSERT_EQ(machine.screen_count(), 1);
    Screen saver = machine.screen(0);
    EXPECT_TRUE(screen_has(saver, "Menu Kesta"));
    EXPECT_TRUE(screen_has(saver, " AM") || screen_has(saver, " PM"));
}

TEST(DosCompanion, EditorSavesThroughTheRenameAndTheMenuReadsIt) {
    Machine machine = companion_machine("talvern_edit");
    machine.add_file("Screen.VX", screen_file(std::vector<uint16_t>(2000, 0x0720)));
    machine.add_file("1", bytes_of(page_with_title(1, "Old title")));
    // In the menu: F2 opens the editor on page 1; b, erase "title", type
    // "name", Enter through the fields saves; the menu reads the page again
    // (a page it could not read would end it with errorlevel 1); "!" runs the
    // messages (none: a key returns) and the menu comes back for "x".
    ASSERT_EQ(machine.run_menu("F2 b BKSP BKSP BKSP BKSP BKSP 'name' ENTER ENTER ENTER ! SPACE x"), 0);
    std::vector<uint8_t> page = machine.read("1");
    EXPECT_EQ(std::string(page.begin(), page.end()), page_with_title(1, "Old name"));
    // The save went through a temporary file of its own, which is gone.
    for (const auto& entry : std::filesystem::directory_iterator(machine.folder())) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, ".$$$") == 0) << name;
    }
}

