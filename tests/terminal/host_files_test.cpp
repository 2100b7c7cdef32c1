// The terminal's write functions on real host files: what the companion relies
// on when it saves a page there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/common/dos_error_codes.h"
#include "platform/dos_services.h"
#include "platform/terminal/host_platform.h"

namespace {

const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }
int16_t length(const std::string& text) { return static_cast<int16_t>(text.size()); }

std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_host(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each test works in a fresh folder that is the process's current folder and
// so the current directory of the home drive.
class HostFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/kesta-host-files-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        char program[] = "test";
        char* argv[] = {program, nullptr};
        host_dos_start(1, argv);
    }
    void TearDown() override {
        ASSERT_EQ(chdir("/"), 0);
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // Creates name, writes text, closes; the first error on the way.
    int16_t save(const std::string& name, const std::string& text, uint16_t* written = nullptr) {
        int16_t handle = -1;
        int16_t error = create_file(bytes(name), length(name), FileAttributeNormal, &handle);
        if (error != 0) return error;
        uint16_t count = 0;
        error = write_block(handle, bytes(text), static_cast<uint16_t>(text.size()), &count);
        if (written != nullptr) *written = count;
        int16_t closed = close_file(handle);
        return error != 0 ? error : closed;
    }
    int16_t rename(const std::string& from, const std::string& to) {
        return rename_file(bytes(from), length(from), bytes(to), length(to));
    }

    std::string folder;
};

TEST_F(HostFiles, RenameReplacesInOneStepKeepingTheOldPermissions) {
    write_host(folder + "/1", "old page");
    chmod((folder + "/1").c_str(), 0640);
    ASSERT_EQ(save("TALVERN.$$$", "new page"), 0);
    ASSERT_EQ(rename("TALVERN.$$$", "1"), 0);
    EXPECT_EQ(read_host(folder + "/1"), "new page");
    struct stat info;
    ASSERT_EQ(stat((folder + "/1").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_NE(access((folder + "/TALVERN.$$$").c_str(), F_OK), 0);
    // A name that does not exist yet is created under the spelling given.
    ASSERT_EQ(save("Fresh.Txt", "x"), 0);
    EXPECT_EQ(read_host(folder + "/Fresh.Txt"), "x");
}

TEST_F(HostFiles, ALinkIsWrittenThroughAndReadOnlyIsRefused) {
    ASSERT_EQ(mkdir((folder + "/store").c_str(), 0755), 0);
    write_host(folder + "/store/real", "old");
    ASSERT_EQ(symlink("store/real", (folder + "/2").c_str()), 0);
    ASSERT_EQ(save("T.TMP", "through"), 0);
    ASSERT_EQ(rename("T.TMP", "2"), 0);
    struct stat info;
    ASSERT_EQ(lstat((folder + "/2").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(read_host(folder + "/store/real"), "through");

    // No write bit: neither renamed over, deleted nor emptied, even for root.
    write_host(folder + "/3", "kept");
    chmod((folder + "/3").c_str(), 0444);
    ASSERT_EQ(save("U.TMP", "new"), 0);
    EXPECT_EQ(rename("U.TMP", "3"), DosAccessDenied);
    EXPECT_EQ(delete_file(bytes("3"), 1), DosAccessDenied);
    EXPECT_EQ(save("3", "overwritten"), DosAccessDenied);
    EXPECT_EQ(read_host(folder + "/3"), "kept");
    ASSERT_EQ(delete_file(bytes("u.tmp"), 5), 0);
    EXPECT_EQ(delete_file(bytes("U.TMP"), 5), DosFileNotFound);
    EXPECT_EQ(rename("GONE", "4"), DosFileNotFound);
    EXPECT_EQ(save("NO\\SUCH\\FILE", "x"), DosPathNotFound);
}

TEST_F(HostFiles, FifosNeitherHangNorCountAsFiles) {
    ASSERT_EQ(mkfifo((folder + "/FIFO").c_str(), 0644), 0);
    alarm(10);  // a hang fails the test instead of blocking the suite
    EXPECT_EQ(save("FIFO", "x"), DosAccessDenied);
    int16_t handle = -1;
    ASSERT_EQ(open_for_reading(bytes("FIFO"), 4, OpenReadCompatibility, &handle), 0);
    EXPECT_TRUE(handle_is_device(handle));
    close_handle(handle);
    write_host(folder + "/PLAIN", "p");
    ASSERT_EQ(open_for_reading(bytes("PLAIN"), 5, OpenReadCompatibility, &handle), 0);
    EXPECT_FALSE(handle_is_device(handle));
    close_handle(handle);
    alarm(0);
}

TEST_F(HostFiles, AFullDiskIsAShortWrite) {
    // A file size limit stands in for a full disk: the write stops short.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    uint16_t written = 0;
    int16_t error = save("BIG", std::string(1530, 'b'), &written);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(written, 100);
}

}  // namespace
