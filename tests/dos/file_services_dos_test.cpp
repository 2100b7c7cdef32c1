// The DOS platform's create-new-file, file-attribute and region-lock services in
// DOSBox, called by FILESVC.COM on the mounted C: and on a FAT floppy image as A:.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dos/dosbox_machine.h"

using dosbox::Machine;

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A 1.44 MB FAT12 floppy: 512-byte sectors, one per cluster, two 9-sector FATs
// after the boot sector, 224 root entries (14 sectors from sector 19), data
// from sector 33. Each file takes one cluster, from cluster 2 on. A mounted
// host folder never reports the read-only attribute in DOSBox, whatever the
// host permissions; a FAT directory entry does.
struct FloppyFile {
    const char* Name;  // 11 bytes, blank-padded: "RO      DAT"
    uint8_t Attributes;
    std::string Contents;  // at most 512 bytes
};

enum : size_t { SectorBytes = 512, DataSector = 33 };

std::vector<uint8_t> floppy_image(const std::vector<FloppyFile>& files) {
    std::vector<uint8_t> image(2880 * SectorBytes, 0);
    auto put16 = [&](size_t at, uint16_t v) {
        image[at] = static_cast<uint8_t>(v);
        image[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    const uint8_t jump[] = {0xEB, 0x3C, 0x90};
    std::memcpy(&image[0], jump, 3);
    std::memcpy(&image[3], "KESTATST", 8);
    put16(11, 512);     // bytes per sector
    image[13] = 1;      // sectors per cluster
    put16(14, 1);       // reserved sectors
    image[16] = 2;      // FATs
    put16(17, 224);     // root entries
    put16(19, 2880);    // sectors
    image[21] = 0xF0;   // media
    put16(22, 9);       // sectors per FAT
    put16(24, 18);      // sectors per track
    put16(26, 2);       // heads
    image[510] = 0x55;
    image[511] = 0xAA;
    for (size_t i = 0; i < files.size(); ++i) {
        uint16_t cluster = static_cast<uint16_t>(2 + i);
        for (size_t fat = 0; fat < 2; ++fat) {
            size_t base = (1 + fat * 9) * SectorBytes;
            image[base] = 0xF0;
            image[base + 1] = image[base + 2] = 0xFF;
            // 12-bit entries, two to three bytes: the cluster's chain ends here.
            size_t at = base + cluster * 3 / 2;
            uint16_t word = static_cast<uint16_t>(image[at] | image[at + 1] << 8);
            word = cluster % 2 == 0 ? static_cast<uint16_t>(word | 0x0FFF) : static_cast<uint16_t>(word | 0xFFF0);
            put16(at, word);
        }
        size_t entry = 19 * SectorBytes + i * 32;
        std::memcpy(&image[entry], files[i].Name, 11);
        image[entry + 11] = files[i].Attributes;
        put16(entry + 24, 0x21);  // 1980-01-01
        put16(entry + 26, cluster);
        put16(entry + 28, static_cast<uint16_t>(files[i].Contents.size()));
        std::memcpy(&image[(DataSector + i) * SectorBytes], files[i].Contents.data(), files[i].Contents.size());
    }
    return image;
}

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
    std::vector<uint8_t> image = floppy_image({{"RO      DAT", 0x21, read_only_text}, {"PLAIN   DAT", 0x20, "plain"}});
    std::filesystem::path image_path = machine.folder() / "a.img";
    std::ofstream(image_path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                      static_cast<std::streamsize>(image.size()));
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
    std::ifstream in(image_path, std::ios::binary);
    std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(after.size(), image.size());
    EXPECT_EQ(std::string(after.begin() + DataSector * SectorBytes,
                          after.begin() + DataSector * SectorBytes + read_only_text.size()),
              read_only_text);
}
