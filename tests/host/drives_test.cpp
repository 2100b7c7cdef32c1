// Drives and DOS paths on the host: the drive list, the home drive, and names found as DOS finds them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/host/dos_errors.h"
#include "platform/host/drives.h"
#include "platform/host/exec_request.h"
#include "platform/host/folder_lookup.h"
#include "tests/common/dos_path_cases.h"
#include "tests/common/temp_folder.h"

namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int size(const std::string& s) { return static_cast<int>(s.size()); }

// A small tree: Games/Play, Games/Screen.VX, Caf\u00e9 (representable), and a folder
// whose name code page 437 cannot spell.
class DriveFixture : public testing::Test {
protected:
    TempFolder folder{"drives"};
    std::string root = folder.path();
    DriveTable table;

    void SetUp() override {
        mkdir((root + "/Games").c_str(), 0755);
        mkdir((root + "/Games/Play").c_str(), 0755);
        mkdir((root + "/Caf\xc3\xa9").c_str(), 0755);
        mkdir((root + "/\xe6\xbc\xa2").c_str(), 0755);
        FILE* f = fopen((root + "/Games/Screen.VX").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
        set_up_drives(&table, ("D=" + root).c_str());
    }
    int16_t resolve(const std::string& name, PathKind kind, HostPath* out) {
        return resolve_dos_path(table, bytes(name), size(name), kind, out);
    }
};

TEST(DriveList, CIsTheRootAndTheListAddsLetters) {
    DriveTable t;
    set_up_drives(&t, "D=/srv/games;e=/media/usb/;bad;1=/x;F=relative;C=/tmp;G=/");
    EXPECT_EQ(t.Root[2], "/");
    EXPECT_EQ(t.Root[3], "/srv/games");
    EXPECT_EQ(t.Root[4], "/media/usb");
    EXPECT_EQ(t.Root[5], "");
    EXPECT_EQ(t.Root[6], "/");
    EXPECT_EQ(t.Root[0], "");
    set_up_drives(&t, nullptr);
    EXPECT_EQ(t.Root[3], "");
    EXPECT_EQ(t.Default, 2);
}

TEST(DriveList, HomeIsOnTheDriveWithTheLongestRoot) {
    DriveTable t;
    set_up_drives(&t, "D=/srv;E=/srv/games;F=/srv/gam");
    EXPECT_EQ(choose_home(&t, "/srv/games/Arcade/Old"), 'E');
    EXPECT_EQ(t.Directory[4], "Arcade\\Old");
    set_up_drives(&t, "D=/srv;F=/srv/gam");
    EXPECT_EQ(choose_home(&t, "/srv/games"), 'D');  // /srv/gam is no folder of it
    EXPECT_EQ(t.Directory[3], "games");
    EXPECT_EQ(choose_home(&t, "/srv"), 'D');
    EXPECT_EQ(t.Directory[3], "");
    set_up_drives(&t, "");
    EXPECT_EQ(choose_home(&t, "/"), 'C');
    EXPECT_EQ(t.Directory[2], "");
    EXPECT_EQ(choose_home(&t, "/home/Ann/Menu"), 'C');
    EXPECT_EQ(t.Directory[2], "home\\Ann\\Menu");
}

TEST(DriveList, LongOrUnspellableHomesBecomeTheRootOfTheFirstFreeLetterFromH) {
    DriveTable t;
    std::string sixty_three = "/" + std::string(63, 'a');
    set_up_drives(&t, "");
    EXPECT_EQ(choose_home(&t, sixty_three), 'C');
    EXPECT_EQ(t.Directory[2].size(), 63u);

    std::string sixty_four = "/" + std::string(64, 'a');
    EXPECT_EQ(choose_home(&t, sixty_four), 'H');
    EXPECT_EQ(t.Root[7], sixty_four);
    EXPECT_EQ(t.Directory[7], "");
    EXPECT_EQ(t.Default, 7);

    set_up_drives(&t, "H=/mnt/h");
    EXPECT_EQ(choose_home(&t, "/home/\xe6\xbc\xa2"), 'I');
    EXPECT_EQ(t.Root[8], "/home/\xe6\xbc\xa2");
    set_up_drives(&t, "");
    EXPECT_EQ(choose_home(&t, "/home/a\\b"), 'H');  // "\" cannot be part of a DOS name

    set_up_drives(&t, "");
    EXPECT_EQ(choose_home(&t, "/home/Caf\xc3\xa9"), 'C');
    EXPECT_EQ(t.Directory[2], "home\\Caf\x82");
}

TEST_F(DriveFixture, NamesAreFoundWithoutRegardToCaseUpToTrailingBlanksOrZeros) {
    HostPath p;
    ASSERT_EQ(resolve("d:\\GAMES\\play" + std::string(14, ' '), PathKind::Directory, &p), 0);
    EXPECT_EQ(p.Drive, 3);
    EXPECT_EQ(p.Host, root + "/Games/Play");
    EXPECT_EQ(p.Directory, "Games\\Play");

    ASSERT_EQ(resolve(std::string("D:/games/PLAY\0\0junk", 19), PathKind::Directory, &p), 0);
    EXPECT_EQ(p.Host, root + "/Games/Play");

    ASSERT_EQ(resolve("D:\\Games\\.\\Play\\..\\screen.vx", PathKind::File, &p), 0);
    EXPECT_EQ(p.Host, root + "/Games/Screen.VX");

    ASSERT_EQ(resolve("D:\\CAF\x82", PathKind::Directory, &p), 0);
    EXPECT_EQ(p.Host, root + "/Caf\xc3\xa9");
    EXPECT_EQ(p.Directory, "Caf\x82");
}

TEST_F(DriveFixture, RelativeNamesStartInTheDrivesCurrentDirectory) {
    ASSERT_EQ(change_drive_directory(&table, bytes("D:\\games"), 8), 0);
    EXPECT_EQ(table.Directory[3], "Games");
    EXPECT_EQ(table.Default, 2);  // changing D's directory does not select D
    table.Default = 3;
    HostPath p;
    ASSERT_EQ(resolve("Screen.VX", PathKind::File, &p), 0);
    EXPECT_EQ(p.Host, root + "/Games/Screen.VX");
    ASSERT_EQ(resolve("D:play", PathKind::Directory, &p), 0);
    EXPECT_EQ(p.Host, root + "/Games/Play");
    ASSERT_EQ(resolve("\\caf\x82", PathKind::Directory, &p), 0);
    EXPECT_EQ(p.Host, root + "/Caf\xc3\xa9");
    ASSERT_EQ(resolve("..\\..\\..\\Games", PathKind::Directory, &p), 0);  // ".." stops at the root
    EXPECT_EQ(p.Host, root + "/Games");
}

// Names in the current directory start from the folder it was found as;
// when that folder is renamed or removed behind the table's back, they
// answer as names on a path that is not there, and find it again once a
// folder of that name is back (any folder: the name is what the table keeps).
TEST_F(DriveFixture, TheCurrentDirectoryGoneAnswersAsAMissingPath) {
    ASSERT_EQ(change_drive_directory(&table, bytes("D:\\GAMES\\PLAY"), 13), 0);
    table.Default = 3;
    FILE* page = fopen((root + "/Games/Play/1").c_str(), "w");
    ASSERT_NE(page, nullptr);
    fclose(page);
    HostPath p;
    ASSERT_EQ(resolve("1", PathKind::File, &p), 0);
    EXPECT_EQ(p.Host, root + "/Games/Play/1");
    EXPECT_EQ(p.Directory, "Games\\Play\\1");
    ASSERT_EQ(resolve("D:\\GAMES\\PLAY\\1", PathKind::File, &p), 0);  // the same, spelt from the root
    EXPECT_EQ(p.Host, root + "/Games/Play/1");
    EXPECT_EQ(resolve("2", PathKind::File, &p), DosFileNotFound);

    ASSERT_EQ(rename((root + "/Games").c_str(), (root + "/Old").c_str()), 0);
    EXPECT_EQ(resolve("1", PathKind::File, &p), DosPathNotFound);
    EXPECT_EQ(resolve("Play", PathKind::Directory, &p), DosPathNotFound);
    ASSERT_EQ(mkdir((root + "/games").c_str(), 0755), 0);  // back under another case, empty
    ASSERT_EQ(mkdir((root + "/games/play").c_str(), 0755), 0);
    EXPECT_EQ(resolve("1", PathKind::File, &p), DosFileNotFound);
    ASSERT_EQ(rename((root + "/Old/Play/1").c_str(), (root + "/games/play/1").c_str()), 0);
    ASSERT_EQ(resolve("1", PathKind::File, &p), 0);
    EXPECT_EQ(p.Host, root + "/games/play/1");
}

TEST_F(DriveFixture, FailuresGiveTheDosCodes) {
    HostPath p;
    struct { std::string Name; PathKind Kind; int16_t Error; } cases[] = {
        {"D:\\Games\\Missing", PathKind::File, 2},
        {"D:\\Missing\\Screen.VX", PathKind::File, 3},
        {"D:\\Games\\Missing", PathKind::Directory, 3},
        {"D:\\Games\\Screen.VX\\x", PathKind::File, 3},
        {"Q:\\Games", PathKind::Directory, 3},
        {"", PathKind::Directory, 3},
        {std::string(1, '\0') + "D:\\Games", PathKind::Directory, 2},
        {"    ", PathKind::File, 2},
    };
    for (auto& c : cases)
        EXPECT_EQ(resolve(c.Name, c.Kind, &p), c.Error) << c.Name;
    // A file is no directory to change to, and a failed change keeps the old one.
    EXPECT_EQ(change_drive_directory(&table, bytes("D:\\Games\\Screen.VX"), 18), 3);
    EXPECT_EQ(change_drive_directory(&table, bytes("D:\\Nowhere"), 10), 3);
    EXPECT_EQ(table.Directory[3], "");
}

// The shared path cases (DOSBox's answers) with C: on a folder of its own.
TEST(DrivePathRules, AnswerAsDosBoxDoes) {
    TempFolder folder("cases");
    const std::string root = folder.path();
    ASSERT_EQ(system(("mkdir -p " + root + "/BIN " + root + "/SUB/DEEP && printf '\\303' > " + root +
                      "/BIN/CMD.COM && chmod +x " + root + "/BIN/CMD.COM && printf 0123456789 > " + root +
                      "/TEN.DAT").c_str()),
              0);
    DriveTable table;
    set_up_drives(&table, "");
    table.Root[2] = table.HostDirectory[2] = root;
    for (int i = 0; i < DosPathCaseCount; ++i) {
        const DosPathCase& c = DosPathCases[i];
        table.Directory[2] = c.Start;
        // The host form of the current directory, as a change to it records.
        std::string host = c.Start;
        for (char& ch : host)
            if (ch == '\\') ch = '/';
        table.HostDirectory[2] = host.empty() ? root : root + "/" + host;
        const uint8_t* path = reinterpret_cast<const uint8_t*>(c.Path);
        int length = c.Length >= 0 ? c.Length : static_cast<int>(strlen(c.Path));
        int16_t error;
        HostPath resolved;
        std::string program;
        if (c.Call == PathCall::Open) {
            error = resolve_dos_path(table, path, length, PathKind::File, &resolved);
        } else if (c.Call == PathCall::ChangeDir) {
            error = change_drive_directory(&table, path, length);
            EXPECT_EQ(table.Directory[2], c.Directory) << "case " << i << " " << c.Path;
        } else {
            error = exec_program_path(table, path, &program);
        }
        EXPECT_EQ(error, c.Error) << "case " << i << " " << c.Path;
    }
}

TEST_F(DriveFixture, NamesAreCutAtSeventyNineBytes) {
    std::string name = "D:\\Games\\Play" + std::string(66, ' ') + "X";  // X is byte 80
    HostPath p;
    ASSERT_EQ(resolve(name, PathKind::Directory, &p), 0);
    EXPECT_EQ(p.Host, root + "/Games/Play");
}

}  // namespace

namespace {

// A home whose DOS name would not read back (trailing blanks) gets a drive of
// its own, so that the way home is the drive's root.
TEST(DriveList, HomesThatWouldNotReadBackBecomeTheRootOfADrive) {
    TempFolder folder("home");
    const std::string parent = folder.path();
    // ":NU" right under a drive's root reads back as "\:NU", which names a drive.
    for (std::string name : {"home ", "   ", ":NU"}) {
        std::string home = parent + "/" + name;
        ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
        DriveTable t;
        set_up_drives(&t, ("D=" + parent).c_str());
        EXPECT_EQ(choose_home(&t, home), 'H') << "[" << name << "]";
        EXPECT_EQ(t.Root[7], home);
        // The way the menu returns home: "\" and the current directory.
        std::string back = "\\" + t.Directory[7];
        ASSERT_EQ(change_drive_directory(&t, bytes(back), size(back)), 0);
        EXPECT_EQ(t.HostDirectory[7], home);
    }
}

// With H: to Z: taken, a long home takes a free letter below H:; with every
// letter taken there is no home drive to give.
TEST(DriveList, LongHomesTakeALetterBelowHWhenHToZAreTaken) {
    std::string spec;
    for (char letter = 'H'; letter <= 'Z'; ++letter) spec += std::string(1, letter) + "=/mnt/" + letter + ";";
    DriveTable t;
    set_up_drives(&t, spec.c_str());
    std::string long_home = "/" + std::string(70, 'a');
    EXPECT_EQ(choose_home(&t, long_home), 'A');
    EXPECT_EQ(t.Root[0], long_home);
    set_up_drives(&t, (spec + "A=/a;B=/b;D=/d;E=/e;F=/f;G=/g").c_str());
    EXPECT_EQ(choose_home(&t, long_home), 0);
}

// A folder that exists but may not be entered is access denied (5), and the
// current directory stays; as root, the check runs as nobody.
TEST(DriveList, FoldersThatMayNotBeEnteredAreRefusedWithFive) {
    TempFolder folder("locked");
    const std::string root = folder.path();
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/Locked").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/Open").c_str(), 0755), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0) {
            if (setresuid(65534, 65534, 65534) != 0 || geteuid() == 0) _exit(10);
        } else if (chmod((root + "/Locked").c_str(), 0600) != 0) {  // our own: take search away
            _exit(11);
        }
        DriveTable t;
        set_up_drives(&t, ("D=" + root).c_str());
        if (change_drive_directory(&t, bytes("D:\\LOCKED"), 9) != 5) _exit(1);
        if (!t.Directory[3].empty()) _exit(2);
        if (change_drive_directory(&t, bytes("D:\\OPEN"), 7) != 0) _exit(3);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A missing page is looked for on every key that turns to it, in a home that
// may hold many other files: a name without letters is looked up as written,
// and the folder is never listed for it. inotify reports every open of the
// folder itself, which listing it needs.
TEST(FolderLookup, NamesWithoutLettersNeverListTheFolder) {
    TempFolder folder{"lookup"};
    const std::string root = folder.path();
    for (const char* name : {"7", "Screen.VX"}) {
        FILE* f = fopen((root + "/" + name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, root.c_str(), IN_OPEN), 0);
    auto folder_opened = [&]() {
        alignas(struct inotify_event) char events[4096];
        bool opened = false;
        while (read(watch, events, sizeof events) > 0) opened = true;
        return opened;
    };
    struct Case {
        const char* name;
        const char* found;
        bool lists_folder;
    } cases[] = {
        {"7", "7", false},                  // there as written
        {"8", "", false},                   // a missing page
        {"123", "", false},
        {"SCREEN.VX", "Screen.VX", true},   // letters: found without regard to case
        {"NOTHERE.VX", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_folder_entry(root, c.name), c.found);
        EXPECT_EQ(folder_opened(), c.lists_folder);
    }
    close(watch);
}

}  // namespace
