// FAT12 floppy images for the DOS tests: built on the host, read back after DOSBox wrote to them.
#include "tests/dos/fat_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace fat {

namespace {

// The root folder's sector follows from the boot sector and both FATs: 1 + 2 * 9 = 19. Its 224
// entries of 32 bytes fill 14 sectors, which is why DataSector is 33. Changing one of these means
// changing the others with it. Clusters comes to 2847, so valid cluster numbers run from 2 to
// 2848.
enum : size_t {
    Sectors = 2880,
    FatSector = 1,
    FatSectors = 9,
    RootSector = 19,
    RootEntries = 224,
    EntryBytes = 32,
    Clusters = Sectors - DataSector,  // clusters 2 .. Clusters + 1
};

// "RO.DAT" as the 11 blank-padded bytes of a directory entry.
std::string entry_name(const std::string& name) {
    // Without a dot, find gives npos and substr takes the whole name, so "1" gets a blank
    // extension. Letters are stored as given; the caller passes upper case.
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The lengths must be checked before the padding below: 8 - base.size() is unsigned and would
    // wrap to a huge count for a longer name.
    if (base.empty() || base.size() > 8 || extension.size() > 3) {
        throw std::invalid_argument("not an 8.3 name: " + name);
    }
    return base + std::string(8 - base.size(), ' ') + extension + std::string(3 - extension.size(), ' ');
}

// The 11 bytes of a directory entry as DOS shows the name.
std::string shown_name(const uint8_t* entry) {
    std::string base(reinterpret_cast<const char*>(entry), 8), extension(reinterpret_cast<const char*>(entry + 8), 3);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!extension.empty() && extension.back() == ' ') extension.pop_back();
    // A name without an extension gets no dot, so it reads back as the same "1" that floppy_image
    // was given.
    return extension.empty() ? base : base + "." + extension;
}

uint16_t get16(const std::vector<uint8_t>& image, size_t at) {
    // The low byte comes first, as FAT stores its numbers. at() makes an offset past the image
    // throw instead of reading beyond it.
    return static_cast<uint16_t>(image.at(at) | image.at(at + 1) << 8);
}

uint32_t get32(const std::vector<uint8_t>& image, size_t at) {
    // The high half is widened before the shift; as a plain int, a set top bit would overflow.
    return get16(image, at) | static_cast<uint32_t>(get16(image, at + 2)) << 16;
}

void put16(std::vector<uint8_t>& image, size_t at, uint16_t value) {
    image.at(at) = static_cast<uint8_t>(value);
    image.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    put16(image, at, static_cast<uint16_t>(value));
    put16(image, at + 2, static_cast<uint16_t>(value >> 16));
}

// 12-bit entries, two to a three-byte group: an even cluster has the low
// 12 bits of its pair, an odd one the high 12.
uint16_t fat_entry(const std::vector<uint8_t>& image, uint16_t cluster) {
    // An entry takes one and a half bytes, so cluster 2 starts at byte 3 and cluster 3 at byte 4
    // (9 / 2). The two words overlap in byte 4, where each entry owns one half. Only the first FAT
    // is read.
    uint16_t word = get16(image, FatSector * SectorBytes + cluster * 3 / 2);
    return cluster % 2 == 0 ? static_cast<uint16_t>(word & 0x0FFF) : static_cast<uint16_t>(word >> 4);
}

void set_fat_entry(std::vector<uint8_t>& image, uint16_t cluster, uint16_t value) {
    // Both copies of the FAT get the same change so that they stay identical.
    for (size_t fat = 0; fat < 2; ++fat) {
        size_t at = (FatSector + fat * FatSectors) * SectorBytes + cluster * 3 / 2;
        uint16_t word = get16(image, at);
        // The four bits that belong to the neighbouring entry are kept. The value must fit in 12
        // bits: for an even cluster, higher bits would spill into the neighbour.
        word = cluster % 2 == 0 ? static_cast<uint16_t>((word & 0xF000) | value)
                                : static_cast<uint16_t>((word & 0x000F) | value << 4);
        put16(image, at, word);
    }
}

// Cluster numbers start at 2, so cluster 2 lies at sector 33, byte 16896. A number below 2 would
// land before the data area.
size_t cluster_offset(uint16_t cluster) { return (DataSector + cluster - 2) * SectorBytes; }

}  // namespace

std::vector<uint8_t> floppy_image(const std::vector<File>& files) {
    if (files.size() > RootEntries) throw std::invalid_argument("more files than root entries");
    // Starting from zeros matters: a zero FAT entry is a free cluster, and a zero first byte ends
    // the root folder after the last file.
    std::vector<uint8_t> image(Sectors * SectorBytes, 0);
    const uint8_t jump[] = {0xEB, 0x3C, 0x90};
    std::memcpy(&image[0], jump, 3);
    std::memcpy(&image[3], "KESTATST", 8);
    put16(image, 11, SectorBytes);
    image[13] = 1;                 // sectors per cluster
    put16(image, 14, FatSector);   // reserved sectors
    image[16] = 2;                 // FATs
    put16(image, 17, RootEntries);
    put16(image, 19, Sectors);
    image[21] = 0xF0;              // media
    put16(image, 22, FatSectors);
    put16(image, 24, 18);          // sectors per track
    put16(image, 26, 2);           // heads
    image[510] = 0x55;
    image[511] = 0xAA;
    for (size_t fat = 0; fat < 2; ++fat) {
        size_t base = (FatSector + fat * FatSectors) * SectorBytes;
        // Bytes F0 FF FF are entries 0 and 1 packed together: FF0h with the media byte in its low
        // part, and FFFh.
        image[base] = 0xF0;  // the media byte, then the reserved cluster 1
        image[base + 1] = image[base + 2] = 0xFF;
    }
    // The next free cluster. It only grows, which is what lays the files out one after the other
    // without gaps.
    uint16_t next = 2;
    for (size_t i = 0; i < files.size(); ++i) {
        const File& file = files[i];
        size_t entry = RootSector * SectorBytes + i * EntryBytes;
        // Exactly 11 bytes are copied, since a directory entry has no terminating zero and the
        // attribute byte comes right after the name.
        std::memcpy(&image[entry], entry_name(file.Name).data(), 11);
        image[entry + 11] = file.Attributes;
        // The date packs the day into bits 0 to 4, the month into bits 5 to 8 and the years since
        // 1980 above them, so 21h is day 1, month 1, year 0.
        put16(image, entry + 24, 0x21);  // 1980-01-01
        put32(image, entry + 28, static_cast<uint32_t>(file.Contents.size()));
        if (file.Contents.empty()) continue;  // first cluster 0: no data
        // Rounded up to whole sectors: 512 bytes take one cluster, 513 take two.
        size_t count = (file.Contents.size() + SectorBytes - 1) / SectorBytes;
        // next + count is one past the file's last cluster, so it may equal 2849 but not exceed
        // it. The test comes before the copy, which has no bounds check of its own.
        if (next + count > Clusters + 2) throw std::invalid_argument("the files do not fit");
        put16(image, entry + 26, next);
        std::memcpy(&image[cluster_offset(next)], file.Contents.data(), file.Contents.size());
        for (size_t c = 0; c < count; ++c, ++next) {
            // Each cluster points to the one after it and the last gets the end mark. A 1000-byte
            // file at cluster 2 sets entry 2 to 3 and entry 3 to FFFh, and leaves next at 4.
            set_fat_entry(image, next, static_cast<uint16_t>(c + 1 == count ? 0x0FFF : next + 1));
        }
    }
    return image;
}

std::vector<File> root_files(const std::vector<uint8_t>& image) {
    // The exact size is what lets the unchecked image[...] accesses below stay inside the image.
    if (image.size() != Sectors * SectorBytes) throw std::runtime_error("not a 1.44 MB image");
    std::vector<File> files;
    for (size_t i = 0; i < RootEntries; ++i) {
        size_t entry = RootSector * SectorBytes + i * EntryBytes;
        if (image[entry] == 0x00) break;          // no entries from here on
        if (image[entry] == 0xE5) continue;       // deleted
        uint8_t attributes = image[entry + 11];
        if (attributes & 0x08) continue;          // the volume label, or a long name's part
        File file;
        file.Name = shown_name(&image[entry]);
        file.Attributes = attributes;
        uint32_t size = get32(image, entry + 28);
        uint16_t cluster = get16(image, entry + 26);
        file.FirstCluster = cluster;
        // Counts the clusters followed. A chain that loops could otherwise keep supplying data
        // until a large size was reached; no honest chain has more than Clusters of them.
        size_t visited = 0;
        while (file.Contents.size() < size) {
            // Tested before the cluster is read: 0, 1 and end marks are all out of range, so a
            // chain that ends before the size is reached throws here.
            if (cluster < 2 || cluster >= Clusters + 2 || ++visited > Clusters) {
                throw std::runtime_error("broken cluster chain in " + file.Name);
            }
            // The last cluster counts only up to the file's size: 1000 bytes are read as 512 and
            // then 488.
            size_t take = std::min<size_t>(SectorBytes, size - file.Contents.size());
            file.Contents.append(reinterpret_cast<const char*>(&image[cluster_offset(cluster)]), take);
            cluster = fat_entry(image, cluster);
        }
        // After the loop, cluster holds the link that follows the last one needed, which must be
        // an end mark (FF8h to FFFh). An entry of size 0 has no chain to test.
        if (size > 0 && cluster < 0x0FF8) throw std::runtime_error("cluster chain longer than " + file.Name);
        files.push_back(file);
    }
    return files;
}

std::vector<File> deleted_entries(const std::vector<uint8_t>& image) {
    if (image.size() != Sectors * SectorBytes) throw std::runtime_error("not a 1.44 MB image");
    std::vector<File> entries;
    for (size_t i = 0; i < RootEntries; ++i) {
        size_t entry = RootSector * SectorBytes + i * EntryBytes;
        if (image[entry] == 0x00) break;
        // Attributes are not looked at here, so a deleted label or long-name part is listed too.
        if (image[entry] != 0xE5) continue;
        File file;
        // The first byte is E5h, not a blank, so the name is never empty and substr(1) cannot
        // throw.
        file.Name = "?" + shown_name(&image[entry]).substr(1);
        file.Attributes = image[entry + 11];
        file.FirstCluster = get16(image, entry + 26);
        entries.push_back(file);
    }
    return entries;
}

void write_image(const std::filesystem::path& path, const std::vector<uint8_t>& image) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // A failed open leaves the stream failed and the write does nothing, so this one test covers
    // both.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> read_image(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which root_files and deleted_entries
    // then reject by its size.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fat
