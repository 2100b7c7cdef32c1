// A 1.44 MB FAT12 floppy image built on the host for DOSBox's imgmount, and a
// reader for the root folder's files that DOS left on it. Unlike a mounted host
// folder, a FAT directory entry keeps the read-only attribute in DOSBox.
#ifndef KESTA_TESTS_DOS_FAT_IMAGE_H
#define KESTA_TESTS_DOS_FAT_IMAGE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fat {

enum : uint8_t { ReadOnly = 0x01, Directory = 0x10, Archive = 0x20 };

// A file in the root folder. Name as DOS shows it ("RO.DAT", "1"), 8.3 upper case.
struct File {
    std::string Name;
    uint8_t Attributes = Archive;
    std::string Contents;
    uint16_t FirstCluster = 0;  // as read back; the builder chooses its own
};

// The image: 512-byte sectors, one per cluster, two 9-sector FATs after the
// boot sector, 224 root entries (14 sectors from sector 19), data from sector
// 33. Each file takes clusters in a row, the first file from cluster 2.
std::vector<uint8_t> floppy_image(const std::vector<File>& files);

// The root folder's files (deleted entries and the volume label left out),
// each read along its cluster chain; throws on a chain that is broken, loops
// or is shorter than the file.
std::vector<File> root_files(const std::vector<uint8_t>& image);

// The root folder's deleted entries, the first letter of each name shown as
// "?" (DOS overwrote it), without contents: their clusters are free.
std::vector<File> deleted_entries(const std::vector<uint8_t>& image);

void write_image(const std::filesystem::path& path, const std::vector<uint8_t>& image);
std::vector<uint8_t> read_image(const std::filesystem::path& path);

enum : size_t { SectorBytes = 512, DataSector = 33 };

}  // namespace fat

#endif
