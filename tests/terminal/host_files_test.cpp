// The terminal's write functions on real host files: what the companion relies
// on when it saves a page there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/dos/dos_error_codes.h"
#include "core/dos_services.h"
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

    int16_t create_new(const std::string& name, int16_t* handle) {
        return create_new_file(bytes(name), length(name), FileAttributeNormal, handle);
    }
    // A new file of name holding text, as the companion writes its temporary file.
    int16_t save_new(const std::string& name, const std::string& text) {
        int16_t handle = -1;
        int16_t error = create_new(name, &handle);
        if (error != 0) return error;
        uint16_t count = 0;
        error = write_block(handle, bytes(text), static_cast<uint16_t>(text.size()), &count);
        int16_t closed = close_file(handle);
        return error != 0 ? error : closed;
    }
    int16_t open_page(const std::string& name, int16_t* handle, uint8_t mode = OpenReadWriteDenyNone) {
        return open_for_reading(bytes(name), length(name), mode, handle);
    }
    struct stat info_of(const std::string& name) {
        struct stat info;
        memset(&info, 0, sizeof info);
        EXPECT_EQ(lstat((folder + "/" + name).c_str(), &info), 0) << name;
        return info;
    }

    std::string folder;
};

// Runs body in a child process (as user nobody when asked); its result.
int in_child(const std::function<int()>& body, bool as_nobody = false) {
    pid_t child = fork();
    if (child == 0) {
        if (as_nobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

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

// A name that exists in any form is refused with 80 and left as it is: a
// file, a folder, a link to a file, a link that leads nowhere. A planted link
// is never written through.
TEST_F(HostFiles, CreateNewTakesOnlyANameNothingHas) {
    write_host(folder + "/victim", "precious");
    write_host(folder + "/FILE.$$$", "file");
    ASSERT_EQ(mkdir((folder + "/DIR.$$$").c_str(), 0755), 0);
    ASSERT_EQ(symlink("victim", (folder + "/LINK.$$$").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (folder + "/DANGLING.$$$").c_str()), 0);
    for (const char* name : {"FILE.$$$", "file.$$$", "DIR.$$$", "LINK.$$$", "DANGLING.$$$"}) {
        int16_t handle = -1;
        EXPECT_EQ(create_new(name, &handle), DosFileExists) << name;
    }
    EXPECT_EQ(read_host(folder + "/victim"), "precious");
    EXPECT_EQ(read_host(folder + "/FILE.$$$"), "file");
    EXPECT_NE(access((folder + "/nowhere").c_str(), F_OK), 0) << "the dangling link's target was made";
    EXPECT_TRUE(S_ISLNK(info_of("LINK.$$$").st_mode));

    ASSERT_EQ(save_new("NEW.$$$", "page"), 0);
    EXPECT_EQ(read_host(folder + "/NEW.$$$"), "page");
    EXPECT_TRUE(S_ISREG(info_of("NEW.$$$").st_mode));
    EXPECT_EQ(save_new("NO\\SUCH\\NEW.$$$", "x"), DosPathNotFound);
}

TEST_F(HostFiles, AttributesSayReadOnlyWhenNobodyMayWrite) {
    write_host(folder + "/1", "p");
    write_host(folder + "/2", "p");
    chmod((folder + "/1").c_str(), 0644);
    chmod((folder + "/2").c_str(), 0444);
    ASSERT_EQ(symlink("2", (folder + "/3").c_str()), 0);
    uint16_t attributes = 0xFF;
    ASSERT_EQ(file_attributes(bytes("1"), 1, &attributes), 0);
    EXPECT_EQ(attributes, FileAttributeNormal);
    ASSERT_EQ(file_attributes(bytes("2"), 1, &attributes), 0);
    EXPECT_EQ(attributes, FileAttributeReadOnly) << "also for root";
    ASSERT_EQ(file_attributes(bytes("3"), 1, &attributes), 0);
    EXPECT_EQ(attributes, FileAttributeReadOnly) << "a link has the attributes of its file";
    EXPECT_EQ(file_attributes(bytes("4"), 1, &attributes), DosFileNotFound);
}

// fcntl locks belong to processes: another process holding the page's lock
// makes lock_region answer 33 at once, until it lets go.
TEST_F(HostFiles, ALockHeldByAnotherProcessIsCode33) {
    write_host(folder + "/3", std::string(1530, 'p'));
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t holder = fork();
    if (holder == 0) {
        int16_t handle = -1;
        char c = open_page("3", &handle) == 0 && lock_region(handle, 0, 1530) == 0 ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y') << "the other process took the lock";
    int16_t handle = -1;
    ASSERT_EQ(open_page("3", &handle), 0);
    EXPECT_EQ(lock_region(handle, 0, 1530), DosLockViolation);
    EXPECT_EQ(lock_region(handle, 1530, 100), 0) << "beyond the region is free";
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_EQ(lock_region(handle, 0, 1530), 0) << "free once the holder ended";
    EXPECT_EQ(unlock_region(handle, 0, 1530), 0);
    close_handle(handle);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);

    // The lock belongs to its handle: another handle of this same process is
    // kept out, and opening and closing one more handle of the file (as the
    // companion does to read the page again) leaves the lock in place.
    int16_t holder_handle = -1, other = -1, reader = -1;
    ASSERT_EQ(open_page("3", &holder_handle), 0);
    ASSERT_EQ(lock_region(holder_handle, 0, 1530), 0);
    ASSERT_EQ(open_page("3", &other), 0);
    EXPECT_EQ(lock_region(other, 0, 1530), DosLockViolation);
    ASSERT_EQ(open_page("3", &reader, OpenReadDenyNone), 0);
    close_handle(reader);
    EXPECT_EQ(in_child([&] {
                  int16_t h = -1;
                  return open_page("3", &h) == 0 ? lock_region(h, 0, 1530) : 99;
              }),
              DosLockViolation);
    close_handle(holder_handle);
    EXPECT_EQ(lock_region(other, 0, 1530), 0) << "closing the holder gave the lock up";
    close_handle(other);

    // A handle opened for reading only cannot lock.
    ASSERT_EQ(open_page("3", &handle, OpenReadDenyNone), 0);
    EXPECT_NE(lock_region(handle, 0, 1530), 0);
    close_handle(handle);
}

// A page that another saver replaced after this handle was opened: a lock on
// the old file would guard nothing, so it is answered as taken; a fresh open
// locks the new file.
TEST_F(HostFiles, ALockOnAFileReplacedSinceTheOpenIsRefused) {
    write_host(folder + "/3", "old");
    int16_t stale = -1, fresh = -1;
    ASSERT_EQ(open_page("3", &stale), 0);
    ASSERT_EQ(save_new("OTHER.$$$", "theirs"), 0);
    ASSERT_EQ(rename("OTHER.$$$", "3"), 0);
    EXPECT_EQ(lock_region(stale, 0, 1530), DosLockViolation);
    ASSERT_EQ(open_page("3", &fresh), 0);
    EXPECT_EQ(lock_region(fresh, 0, 1530), 0);
    // The fresh handle's lock holds against another process.
    EXPECT_EQ(in_child([&] {
                  int16_t handle = -1;
                  return open_page("3", &handle) == 0 ? lock_region(handle, 0, 1530) : 99;
              }),
              DosLockViolation);
    close_handle(stale);
    close_handle(fresh);
}

// Root replacing a page of another user gives the new file the old owner,
// group and mode; a user who may write a page they do not own becomes its
// owner, keeps its group and mode, and can still read it.
TEST_F(HostFiles, ReplacingKeepsOwnerGroupAndMode) {
    ASSERT_EQ(geteuid(), 0u) << "this test acts as root and as nobody";
    write_host(folder + "/3", "nobody's");
    ASSERT_EQ(chown((folder + "/3").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod((folder + "/3").c_str(), 0640), 0);
    ASSERT_EQ(save_new("ROOT.$$$", "root's"), 0);
    ASSERT_EQ(rename("ROOT.$$$", "3"), 0);
    struct stat info = info_of("3");
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read_host(folder + "/3"), "root's");

    // nobody, in group nogroup, writes root's page of that group.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    write_host(folder + "/4", "root's");
    ASSERT_EQ(chown((folder + "/4").c_str(), 0, 65534), 0);
    ASSERT_EQ(chmod((folder + "/4").c_str(), 0064), 0);
    EXPECT_EQ(in_child([&] { return save_new("NOBODY.$$$", "nobody's") || rename("NOBODY.$$$", "4"); }, true), 0);
    info = info_of("4");
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0664u) << "the mode, and the new owner's reading and writing";
    EXPECT_EQ(read_host(folder + "/4"), "nobody's");
}

// A page that is a symbolic link is replaced at its file, the link staying,
// only when the link is this user's or root's: one that another user planted
// is itself replaced by the new file, and the file it names is left alone.
TEST_F(HostFiles, APageLinkOfAnotherUserIsNotFollowed) {
    write_host(folder + "/victim", "precious");
    chmod((folder + "/victim").c_str(), 0600);
    ASSERT_EQ(symlink("victim", (folder + "/5").c_str()), 0);
    ASSERT_EQ(lchown((folder + "/5").c_str(), 65534, 65534), 0);
    ASSERT_EQ(save_new("T.$$$", "page"), 0);
    ASSERT_EQ(rename("T.$$$", "5"), 0);
    EXPECT_EQ(read_host(folder + "/victim"), "precious");
    struct stat info = info_of("5");
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, 0u) << "nothing taken over from the planter's link";
    EXPECT_NE(info.st_mode & 07777, 0600u) << "nor from the file it led to";
    EXPECT_EQ(read_host(folder + "/5"), "page");

    ASSERT_EQ(symlink("victim", (folder + "/6").c_str()), 0);
    ASSERT_EQ(save_new("U.$$$", "through"), 0);
    ASSERT_EQ(rename("U.$$$", "6"), 0);
    EXPECT_EQ(read_host(folder + "/victim"), "through") << "root's own link is followed";
    EXPECT_TRUE(S_ISLNK(info_of("6").st_mode));
}

}  // namespace
