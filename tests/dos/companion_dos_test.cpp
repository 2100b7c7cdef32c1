// TALVERN.EXE in DOSBox: its jobs on their own (with the screen they leave
// dumped by RECORD), started by KESTA.COM, and its saves on a FAT image.
#include <gtest/gtest.h>

#include <ctype.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dos/dosbox_machine.h"
#include "tests/dos/fat_image.h"
#include "tests/common/test_inputs.h"

using dosbox::Machine;
using dosbox::Screen;

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A page file as kesta-page writes it, entry's title set and the entries before
// it blank.
std::string page_with_title(int entry, const std::string& title) {
    std::vector<PageEntry> entries(static_cast<size_t>(entry) + 1);
    entries.back().Title = title;
    std::vector<uint8_t> page = page_file(entries);
    return std::string(page.begin(), page.end());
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

bool is_temporary(std::string name) {
    for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".$$$") == 0;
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
        EXPECT_FALSE(is_temporary(name)) << name;
    }
}


// The editor on a page of a FAT floppy image (A:), where DOSBox keeps the
// read-only attribute. DOSBox would open a read-only page for writing, so
// only the editor's look at the attribute keeps such a page as it is.
struct ImageSaveCase {
    const char* Name;
    uint8_t Attributes;  // of the page on the image
    bool Saved;
};

class DosCompanionOnImage : public testing::TestWithParam<ImageSaveCase> {};

TEST_P(DosCompanionOnImage, SavesAPlainPageAndRefusesAReadOnlyOne) {
    const ImageSaveCase& c = GetParam();
    Machine machine = companion_machine(std::string("talvern_image_") + c.Name);
    const std::string neighbour = "left alone";
    const std::vector<uint8_t> original =
        fat::floppy_image({{"1", c.Attributes, page_with_title(1, "Old title")}, {"NOTES.TXT", fat::Archive, neighbour}});
    const uint16_t original_cluster = fat::root_files(original).at(0).FirstCluster;
    std::filesystem::path image = machine.folder() / "a.img";
    fat::write_image(image, original);
    // F2 on page 1 in A:\, as the menu starts it there: entry b, "title"
    // becomes "name", Enter through the fields saves. A refusal waits for a
    // key: the SNAP marker before it copies that screen.
    machine.add_file("KEYS.TXT", bytes_of("b BKSP BKSP BKSP BKSP BKSP 'name' ENTER ENTER ENTER SNAP SPACE"));
    ASSERT_TRUE(machine.run({"imgmount a \"" + image.string() + "\" -t floppy", "SNAPTSR",
                             "STUFFKEY /B @C:\\KEYS.TXT > C:\\SK.TXT", "A:", "C:\\TALVERN 1 60/writedata",
                             "IF ERRORLEVEL 1 ECHO reached >C:\\EL1.TXT", "C:", "SNAPTSR /W"}, 40));
    EXPECT_EQ(machine.read("EL1.TXT").empty(), c.Saved) << "errorlevel 1 is a refused save";

    const std::vector<uint8_t> after = fat::read_image(image);
    std::vector<fat::File> files = fat::root_files(after);
    const fat::File* page = nullptr;
    for (const fat::File& file : files) {
        EXPECT_FALSE(is_temporary(file.Name)) << file.Name << " was left on the image";
        if (file.Name == "1") page = &file;
        if (file.Name == "NOTES.TXT") {
            EXPECT_EQ(file.Contents, neighbour);
        }
    }
    EXPECT_EQ(files.size(), 2u);
    ASSERT_NE(page, nullptr) << "no page 1 on the image";
    EXPECT_TRUE(page->Contents == page_with_title(1, c.Saved ? "Old name" : "Old title"))
        << page->Contents.size() << " bytes, entry b titled \"" << page->Contents.substr(90, 30) << "\"";

    if (c.Saved) {
        EXPECT_EQ(machine.snapshot_count(), 0) << "the editor waited for a key after the save";
        // The new page was written while the old one still held its clusters,
        // as a file of TALVERN's own temporary name: DOSBox's rename leaves
        // that name's entry behind, deleted, on the page's clusters.
        EXPECT_NE(page->FirstCluster, original_cluster)
            << "the new page took the old one's clusters: the old page was gone before it";
        bool renamed = false;
        for (const fat::File& entry : fat::deleted_entries(after)) {
            if (entry.Name.size() == 12 && entry.Name.compare(0, 4, "?ALV") == 0 && is_temporary(entry.Name) &&
                entry.FirstCluster == page->FirstCluster) {
                renamed = true;
            }
        }
        EXPECT_TRUE(renamed) << "the page is not the temporary file renamed";
    } else {
        EXPECT_TRUE(after == original) << "the refused save changed the image";
        ASSERT_EQ(machine.snapshot_count(), 1) << "the editor did not wait after the save";
        EXPECT_TRUE(screen_has(machine.snapshot(1), "Page 1 was not saved: access denied (read-only?)"));
    }
}

INSTANTIATE_TEST_SUITE_P(Attributes, DosCompanionOnImage,
                         testing::Values(ImageSaveCase{"plain", fat::Archive, true},
                                         ImageSaveCase{"read_only", fat::ReadOnly | fat::Archive, false}),
                         [](const testing::TestParamInfo<ImageSaveCase>& info) { return std::string(info.param.Name); });
