// Exec arguments, the interpreter's path and errno codes on the host.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/dos_errors.h"
#include "platform/host/exec_request.h"
#include "tests/common/temp_folder.h"

namespace {

// A DOS command tail for " /C " and command, as the menu builds it.
std::vector<uint8_t> tail_for(const std::string& command) {
    std::vector<uint8_t> tail;
    std::string text = " /C " + command;
    // The count covers " /C " and the command but not the closing 0Dh: PLAY padded to 30 bytes
    // gives 34. It is a single byte, so a command longer than 251 bytes would wrap it and no
    // longer match the text.
    tail.push_back(static_cast<uint8_t>(text.size()));
    tail.insert(tail.end(), text.begin(), text.end());
    tail.push_back(0x0D);
    return tail;
}

// The trailing blanks must survive, so text after /C stays one argument and is not split at
// blanks.
TEST(ExecArguments, SlashCAndTheCommandExactlyAsGiven) {
    std::vector<uint8_t> tail = tail_for("PLAY" + std::string(26, ' '));
    auto args = exec_arguments("/bin/kesta-cmd", tail.data());
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "/bin/kesta-cmd");
    EXPECT_EQ(args[1], "/C");
    EXPECT_EQ(args[2], "PLAY" + std::string(26, ' '));
}

TEST(ExecArguments, CommandEndsAtItsFirstZeroByteAndHighBytesBecomeUtf8) {
    std::string field = "CAF\x82 x";
    // The zero byte is added as a string of its own because appending a literal would stop at it.
    // The tail counts 15 bytes, junk included, so only the zero byte can end the command early.
    field += std::string(1, '\0') + "junk";
    std::vector<uint8_t> tail = tail_for(field);
    auto args = exec_arguments("sh", tail.data());
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[2], "CAF\xc3\xa9 x");
}

TEST(ExecArguments, EmptyTailGivesNoArguments) {
    const uint8_t tail[] = {0, 0x0D};
    auto args = exec_arguments("/bin/kesta-cmd", tail);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], "/bin/kesta-cmd");
}

TEST(ExecArguments, OtherTailsSplitAtBlanks) {
    // Nine counted bytes: a tab splits like a blank, and the leading, doubled and trailing blanks
    // give no empty arguments.
    const uint8_t tail[] = {9, ' ', 'a', '\t', 'b', ' ', ' ', 'c', 'd', ' ', 0x0D};
    auto args = exec_arguments("p", tail);
    std::vector<std::string> expected{"p", "a", "b", "cd"};
    EXPECT_EQ(args, expected);
}

TEST(ExecProgram, AbsoluteHostPathsStandAndDrivePathsGoThroughTheDrives) {
    TempFolder folder("exec");
    const std::string root = folder.path();
    mkdir((root + "/Bin").c_str(), 0755);
    // The file is empty and not executable, so a result of 0 means the name was found, not that it
    // could run.
    FILE* f = fopen((root + "/Bin/kesta-cmd").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    DriveTable drives;
    set_up_drives(&drives, ("D=" + root).c_str());
    std::string host;
    EXPECT_EQ(exec_program_path(drives, reinterpret_cast<const uint8_t*>("D:\\BIN\\KESTA-CMD"), &host), 0);
    EXPECT_EQ(host, root + "/Bin/kesta-cmd");
    // The test makes no such file, yet expects 0: an absolute host path is handed back without a
    // check that it exists.
    EXPECT_EQ(exec_program_path(drives, reinterpret_cast<const uint8_t*>("/usr/bin/KESTA"), &host), 0);
    EXPECT_EQ(host, "/usr/bin/KESTA");  // host paths are not searched or case-folded
    EXPECT_EQ(exec_program_path(drives, reinterpret_cast<const uint8_t*>("D:\\BIN\\NONE"), &host), 2);
    EXPECT_EQ(exec_program_path(drives, reinterpret_cast<const uint8_t*>("Q:\\CMD"), &host), 2);  // as DOSBox: nothing loads
    // No length is passed, so the zero byte ends the path; an empty one answers 2, like a missing
    // file.
    EXPECT_EQ(exec_program_path(drives, reinterpret_cast<const uint8_t*>(""), &host), 2);
}

TEST(DosErrors, ErrnoValuesMapToDosCodes) {
    // Several errno values share one DOS code, and 0 must stay 0 so that success is not turned
    // into an error.
    struct { int Errno; int16_t Dos; } cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5}, {EPERM, 5},
        {EISDIR, 5}, {EROFS, 5}, {ENXIO, 15}, {ENODEV, 15}, {EIO, 21}, {0, 0},
    };
    for (auto c : cases) EXPECT_EQ(dos_error_from_errno(c.Errno), c.Dos) << strerror(c.Errno);
}

}  // namespace
