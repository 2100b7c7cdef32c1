// The simulated PC's DOS services against the shared path cases (the answers
// DOSBox gives), and the sim's own parts of path handling.
#include <string.h>

#include "core/dos/dos_path.h"
#include "tests/common/dos_path_cases.h"
#include "tests/core/fixture.h"

namespace {

class PathRules : public SimTest {};

TEST_F(PathRules, AnswerAsDosBoxDoes) {
    sim::make_directory("C:\\SUB\\DEEP");
    sim::write_file("C:\\BIN\\CMD.COM", {0xC3});
    sim::write_file("C:\\TEN.DAT", std::vector<uint8_t>(10, '*'));
    for (int i = 0; i < DosPathCaseCount; ++i) {
        const DosPathCase& c = DosPathCases[i];
        pc().CurrentDrive = 'C';
        pc().Drives['C'].Directory = c.Start;
        const uint8_t* path = reinterpret_cast<const uint8_t*>(c.Path);
        int16_t length = c.Length >= 0 ? c.Length : static_cast<int16_t>(strlen(c.Path));
        int16_t error;
        if (c.Call == PathCall::Open) {
            int16_t handle = -1;
            error = open_for_reading(path, length, OpenReadCompatibility, &handle);
            if (error == 0) close_handle(handle);
            EXPECT_EQ(file_present(path, length), error == 0) << "case " << i << " " << c.Path;
        } else if (c.Call == PathCall::ChangeDir) {
            error = change_directory(path, length);
            EXPECT_EQ(pc().Drives['C'].Directory, c.Directory) << "case " << i << " " << c.Path;
        } else {
            const uint8_t tail[] = {0, 0x0D}, fcb[37] = {};
            error = execute_program(path, tail, fcb, fcb);
        }
        EXPECT_EQ(error, c.Error) << "case " << i << " " << c.Path;
    }
}

// Which parts a name stands for; the platforms look these up.
TEST(DosPathParts, NamesBecomeADriveAndTheirParts) {
    const uint8_t sub[] = "SUB";
    DosDriveState drives{2, {}};
    drives.Directory[2] = sub;
    drives.Directory[3] = reinterpret_cast<const uint8_t*>("");
    struct {
        const char* Name;
        int Drive;
        const char* Parts;  // joined by "|"
    } cases[] = {
        {"DEEP\\x.y", 2, "SUB|DEEP|x.y"},
        {"d:A  \\B .C  \\ C", 3, "A|B.C| C"},
        {"\\A\\....\\B", 2, "B"},
        {"C:..\\..\\X", 2, "X"},
        {"D:\\A. B", 3, "A. B"},
    };
    for (auto& c : cases) {
        DosPath path;
        ASSERT_EQ(dos_path_parts(drives, reinterpret_cast<const uint8_t*>(c.Name),
                                 static_cast<int16_t>(strlen(c.Name)), DosPathUse::File, &path), 0)
            << c.Name;
        std::string joined;
        for (int i = 0; i < path.Count; ++i)
            joined += (i ? "|" : "") + std::string(reinterpret_cast<const char*>(path.Text + path.Start[i]));
        EXPECT_EQ(path.Drive, c.Drive) << c.Name;
        EXPECT_EQ(joined, c.Parts) << c.Name;
    }
}

// The decision after the look-up, with the platform's answers injected.
TEST(DosPathParts, FoundFoldersAndFilesGiveTheDosCodes) {
    EXPECT_EQ(dos_found_error(DosPathUse::Directory, true, true, 63), 0);
    EXPECT_EQ(dos_found_error(DosPathUse::Directory, true, false, 10), 5);  // may not enter
    EXPECT_EQ(dos_found_error(DosPathUse::Directory, true, true, 64), 3);
    EXPECT_EQ(dos_found_error(DosPathUse::Directory, false, true, 10), 3);
    EXPECT_EQ(dos_found_error(DosPathUse::File, true, true, 10), 5);
    EXPECT_EQ(dos_found_error(DosPathUse::File, false, false, 10), 0);
}

TEST(DosPathParts, OnlyNamesThatReadBackCanBeReturnedTo) {
    auto reads_back = [](const std::string& d) {
        return dos_directory_reads_back(reinterpret_cast<const uint8_t*>(d.data()), static_cast<int>(d.size()));
    };
    EXPECT_TRUE(reads_back(""));
    EXPECT_TRUE(reads_back("home\\Ann"));
    EXPECT_TRUE(reads_back("home\\ Ann"));
    EXPECT_FALSE(reads_back("home\\Ann "));
    EXPECT_FALSE(reads_back("home\\   "));
    EXPECT_FALSE(reads_back("home\\Ann .txt"));
    EXPECT_FALSE(reads_back("home\\..."));
    EXPECT_FALSE(reads_back("home\\\\Ann"));
}

}  // namespace
