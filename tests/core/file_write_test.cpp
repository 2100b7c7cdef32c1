// The simulated PC's write functions: what the companion relies on from DOS
// when it saves a page (create, write, close, rename, delete, device test).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/dos/dos_error_codes.h"
#include "core/dos_services.h"
#include "platform/sim/sim_pc.h"

namespace {

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
int16_t length(const char* text) { return static_cast<int16_t>(std::char_traits<char>::length(text)); }

std::string host_text(const std::string& dos_path) {
    std::ifstream in(sim::host_path(dos_path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SimFiles : public ::testing::Test {
protected:
    void SetUp() override { sim::reset(); }

    int16_t create(const char* name, int16_t* handle) {
        return create_file(bytes(name), length(name), FileAttributeNormal, handle);
    }
    int16_t write(int16_t handle, const std::string& text, uint16_t* written) {
        return write_block(handle, bytes(text.c_str()), static_cast<uint16_t>(text.size()), written);
    }
};

TEST_F(SimFiles, CreatedFileReachesTheDiskOnCloseAndEmptiesAnOldOne) {
    sim::write_file("C:\\MENU\\NOTE.TXT", {'o', 'l', 'd', '!', '!'});
    int16_t handle = -1;
    ASSERT_EQ(create("note.txt", &handle), 0);  // case does not matter; the old file is emptied
    EXPECT_EQ(host_text("C:\\MENU\\NOTE.TXT"), "");
    uint16_t written = 0;
    ASSERT_EQ(write(handle, "new", &written), 0);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(host_text("C:\\MENU\\NOTE.TXT"), "") << "nothing reaches the disk before close";
    ASSERT_EQ(close_file(handle), 0);
    EXPECT_EQ(host_text("C:\\MENU\\NOTE.TXT"), "new");
    EXPECT_EQ(close_file(handle), DosInvalidHandle);

    // A handle opened for reading cannot be written.
    int16_t reader = -1;
    ASSERT_EQ(open_for_reading(bytes("NOTE.TXT"), 8, OpenReadCompatibility, &reader), 0);
    EXPECT_EQ(write(reader, "x", &written), DosAccessDenied);
    close_handle(reader);
}

TEST_F(SimFiles, FullDiskGivesAShortWriteAndFaultsFailOnce) {
    sim::pc().Writes.DiskFree = 10;
    int16_t handle = -1;
    ASSERT_EQ(create("C:\\MENU\\BIG", &handle), 0);
    uint16_t written = 0;
    EXPECT_EQ(write(handle, std::string(30, 'b'), &written), 0);
    EXPECT_EQ(written, 10);
    EXPECT_EQ(write(handle, "more", &written), 0);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(close_file(handle), 0);
    EXPECT_EQ(host_text("C:\\MENU\\BIG"), std::string(10, 'b'));

    sim::pc().Writes.FailNextCreate = DosTooManyOpenFiles;
    EXPECT_EQ(create("OTHER", &handle), DosTooManyOpenFiles);
    EXPECT_FALSE(std::filesystem::exists(sim::host_path("C:\\MENU\\OTHER")));
    ASSERT_EQ(create("OTHER", &handle), 0);
    sim::pc().Writes.FailNextClose = DosDriveNotReady;
    EXPECT_EQ(write(handle, "lost", &written), 0);
    EXPECT_EQ(close_file(handle), DosDriveNotReady);
    EXPECT_EQ(host_text("C:\\MENU\\OTHER"), "");
    EXPECT_TRUE(sim::pc().Files.empty()) << "a failed close still frees the handle";
}

TEST_F(SimFiles, RenameDoesNotReplaceAndDeleteRespectsReadOnly) {
    sim::write_file("C:\\MENU\\NEW.TMP", {'n'});
    sim::write_file("C:\\MENU\\1", {'o'});
    EXPECT_EQ(rename_file(bytes("NEW.TMP"), 7, bytes("1"), 1), DosAccessDenied);
    EXPECT_EQ(rename_file(bytes("NEW.TMP"), 7, bytes("D:\\1"), 4), DosPathNotFound);  // no drive D
    sim::add_drive('D');
    EXPECT_EQ(rename_file(bytes("NEW.TMP"), 7, bytes("D:\\1"), 4), DosNotSameDevice);
    EXPECT_EQ(rename_file(bytes("GONE"), 4, bytes("2"), 1), DosFileNotFound);

    sim::pc().Writes.ReadOnly.push_back(sim::host_path("C:\\MENU\\1"));
    EXPECT_EQ(delete_file(bytes("1"), 1), DosAccessDenied);
    int16_t handle = -1;
    EXPECT_EQ(create("1", &handle), DosAccessDenied);
    EXPECT_EQ(host_text("C:\\MENU\\1"), "o");
    sim::pc().Writes.ReadOnly.clear();

    ASSERT_EQ(delete_file(bytes("1"), 1), 0);
    EXPECT_EQ(delete_file(bytes("1"), 1), DosFileNotFound);
    ASSERT_EQ(rename_file(bytes("new.tmp"), 7, bytes("1"), 1), 0);
    EXPECT_EQ(host_text("C:\\MENU\\1"), "n");
    EXPECT_FALSE(std::filesystem::exists(sim::host_path("C:\\MENU\\NEW.TMP")));
    EXPECT_EQ(create("NOWHERE\\X", &handle), DosPathNotFound);
    EXPECT_EQ(create("", &handle), DosPathNotFound);
}

// Create-new takes only a name nobody has: an existing file (in any case) or
// folder is refused with 80 and left as it was.
TEST_F(SimFiles, CreateNewRefusesEveryNameThatExists) {
    sim::write_file("C:\\MENU\\TAKEN.$$$", {'k'});
    sim::make_directory("C:\\MENU\\FOLDER");
    int16_t handle = -1;
    for (const char* name : {"TAKEN.$$$", "taken.$$$", "FOLDER"})
        EXPECT_EQ(create_new_file(bytes(name), length(name), FileAttributeNormal, &handle), DosFileExists) << name;
    EXPECT_EQ(host_text("C:\\MENU\\TAKEN.$$$"), "k");
    ASSERT_EQ(create_new_file(bytes("FRESH.$$$"), 9, FileAttributeNormal, &handle), 0);
    uint16_t written = 0;
    ASSERT_EQ(write(handle, "new", &written), 0);
    ASSERT_EQ(close_file(handle), 0);
    EXPECT_EQ(host_text("C:\\MENU\\FRESH.$$$"), "new");
    sim::pc().Writes.FailNextCreate = DosDriveNotReady;
    EXPECT_EQ(create_new_file(bytes("OTHER"), 5, FileAttributeNormal, &handle), DosDriveNotReady);
    EXPECT_FALSE(std::filesystem::exists(sim::host_path("C:\\MENU\\OTHER")));

    uint16_t attributes = 0xFF;
    ASSERT_EQ(file_attributes(bytes("fresh.$$$"), 9, &attributes), 0);
    EXPECT_EQ(attributes, FileAttributeNormal);
    sim::pc().Writes.ReadOnly.push_back(sim::host_path("C:\\MENU\\FRESH.$$$"));
    ASSERT_EQ(file_attributes(bytes("FRESH.$$$"), 9, &attributes), 0);
    EXPECT_EQ(attributes, FileAttributeReadOnly);
    EXPECT_EQ(file_attributes(bytes("GONE"), 4, &attributes), DosFileNotFound);
}

// Region locks: a region another handle holds fails with 33 until it is
// unlocked or its handle closed; SHARE keeps an open file from being
// deleted; LockAnswer 1 stands for DOS without SHARE.
TEST_F(SimFiles, LocksGuardRegionsAndOpenFilesAreNotDeleted) {
    sim::write_file("C:\\MENU\\3", std::vector<uint8_t>(1530, 'p'));
    int16_t first = -1, second = -1;
    ASSERT_EQ(open_for_reading(bytes("3"), 1, OpenReadWriteDenyNone, &first), 0);
    ASSERT_EQ(open_for_reading(bytes("3"), 1, OpenReadWriteDenyNone, &second), 0);
    ASSERT_EQ(lock_region(first, 0, 1530), 0);
    EXPECT_EQ(lock_region(second, 1000, 10), DosLockViolation);
    EXPECT_EQ(lock_region(second, 1530, 10), 0) << "beyond the region is free";
    EXPECT_EQ(unlock_region(second, 0, 1530), DosLockViolation) << "not its lock";
    ASSERT_EQ(unlock_region(first, 0, 1530), 0);
    EXPECT_EQ(lock_region(second, 0, 1530), 0);
    EXPECT_EQ(delete_file(bytes("3"), 1), DosAccessDenied);
    close_handle(second);
    EXPECT_EQ(lock_region(first, 0, 1530), 0) << "closing gave the lock up";
    close_handle(first);
    EXPECT_TRUE(sim::pc().Locks[sim::host_path("C:\\MENU\\3")].empty());

    sim::pc().Writes.LockAnswer = DosInvalidFunction;
    ASSERT_EQ(open_for_reading(bytes("3"), 1, OpenReadWriteDenyNone, &first), 0);
    EXPECT_EQ(lock_region(first, 0, 1530), DosInvalidFunction);
    EXPECT_EQ(delete_file(bytes("3"), 1), 0) << "without SHARE an open file is deleted";
    close_handle(first);
}

TEST_F(SimFiles, DevicesAreToldFromFiles) {
    sim::write_file("C:\\MENU\\FILE", {'f'});
    sim::write_file("C:\\MENU\\DEVICE", {});
    sim::pc().Writes.Devices.push_back(sim::host_path("C:\\MENU\\DEVICE"));
    int16_t file = -1, device = -1;
    ASSERT_EQ(open_for_reading(bytes("FILE"), 4, OpenReadCompatibility, &file), 0);
    ASSERT_EQ(open_for_reading(bytes("DEVICE"), 6, OpenReadCompatibility, &device), 0);
    EXPECT_FALSE(handle_is_device(file));
    EXPECT_TRUE(handle_is_device(device));
}

}  // namespace
