// The DOS platform's create-new-file, file-attribute and region-lock services in
// DOSBox, called by FILESVC.COM on the mounted C: and on a FAT floppy image as A:.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dos/dosbox_machine.h"
#include "tests/dos/fat_image.h"

using dosbox::Machine;

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<std::string> lines_of(const std::vector<uint8_t>& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// What DOSBox 0.74 answers, call by call. Where DOSBox differs from a DOS with
// SHARE and its own FAT checks, the line says so: the caller must cope with both.
TEST(DosFileServices, CreateNewAttributesAndLocksAnswerInsideDos) {
    Machine machine("file_services");
    machine.add_file("OLD.DAT", bytes_of("old contents"));
    machine.add_file("RW.DAT", bytes_of("0123456789"));
    machine.add_directory("SUB");
    const std::string read_only_text = "read-only page";
    std::filesystem::path image_path = machine.folder() / "a.img";
    fat::write_image(image_path, fat::floppy_image({{"RO.DAT", fat::ReadOnly | fat::Archive, read_only_text},
                                                    {"PLAIN.DAT", fat::Archive, "plain"}}));
    ASSERT_TRUE(machine.run({"imgmount a \"" + image_path.string() + "\" -t floppy", "FILESVC", "FILESVC A"}));

    const std::vector<std::string> expected = {
        "new free error 0",
        "new write error 0 value 4",
        "new close error 0",
        "new again error 80",     // the file just made and closed
        "new existing error 80",
        "new folder error 2",     // DOSBox: a folder's name is not "taken"; the create fails
        "new no folder error 3",
        "attr normal error 0 value 32",   // archive
        "attr folder error 0 value 48",   // directory, archive
        "attr missing error 2",
        "attr no folder error 2",         // DOSBox says 2 where the path is missing as well
        "open read error 0",
        "write read handle error 5 value 0",  // mode 40h reached DOS
        "open read write error 0",
        "write read write handle error 0 value 2",  // and 42h
        // No SHARE in DOSBox: every lock and unlock answers 1, and the caller goes
        // on without one. The registers show what a DOS with SHARE would get.
        "lock error 1",
        "lock registers 5C00 1234 5678 0001 0002 handle",
        "unlock error 1",
        "unlock registers 5C01 9ABC DEF0 0003 0004 handle",
        "close error 0",
        "lock closed handle error 1",
        // Drive A:, the FAT image.
        "attr read-only error 0 value 33",  // read-only, archive
        "attr plain error 0 value 32",
        "new over read-only error 80",
        "new read-only error 0",
        "attr made read-only error 0 value 1",  // CX reached DOS
        // DOSBox opens a read-only file for writing; DOS refuses with 5. Only
        // the attribute tells a read-only page there.
        "open read-only file read write error 0",
    };
    std::vector<std::string> log = lines_of(machine.read("FILESVC.LOG"));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(i < log.size() ? log[i] : "(no line)", expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(log.size(), expected.size());

    EXPECT_EQ(machine.read("NEW.TMP"), bytes_of("made"));
    EXPECT_EQ(machine.read("OLD.DAT"), bytes_of("old contents")) << "5Bh left an existing file alone";
    EXPECT_EQ(machine.read("RW.DAT"), bytes_of("AB23456789"));
    EXPECT_TRUE(std::filesystem::is_directory(machine.folder() / "C" / "SUB"));
    std::vector<fat::File> after = fat::root_files(fat::read_image(image_path));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].Name, "RO.DAT");
    EXPECT_EQ(after[0].Contents, read_only_text);
}
