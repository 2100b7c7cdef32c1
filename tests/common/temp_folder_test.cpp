// The tests' own folder goes with everything in it, however the test leaves it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "tests/common/temp_folder.h"

namespace {

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void touch(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    close(fd);
}

TEST(TempFolder, GoesWithLockedFoldersInsideAndLeavesWhatLinksPointAt) {
    TempFolder outside("outside");
    touch(outside.at("kept"));
    std::string path;
    {
        TempFolder folder;
        path = folder.path();
        ASSERT_TRUE(exists(path));
        ASSERT_EQ(mkdir(folder.at("locked").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(folder.at("locked/deep").c_str(), 0700), 0);
        touch(folder.at("locked/deep/file"));
        ASSERT_EQ(chmod(folder.at("locked/deep").c_str(), 0), 0);
        ASSERT_EQ(chmod(folder.at("locked").c_str(), 0), 0);
        ASSERT_EQ(symlink(outside.path().c_str(), folder.at("link").c_str()), 0);
    }
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(exists(outside.at("kept")));
}

TEST(TempFolder, GoesWhenTheTestThrows) {
    std::string path;
    try {
        TempFolder folder;
        path = folder.path();
        touch(folder.at("file"));
        throw std::runtime_error("the test gave up");
    } catch (const std::runtime_error&) {
    }
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(exists(path));
}

}  // namespace
