// What the tools' -o does to the file it names: links, FIFOs, devices,
// standard output, the input itself, read-only files and failed writes.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "run_program.h"
#include "tools/vx/screen_source.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder with a screen source (the demo's), its Screen.VX and a page source.
struct Workshop {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    std::string source = read_file(std::string(KESTA_DEMO_SOURCES) + "/screen.vxs");
    std::string packed;
    Workshop() {
        write_file(folder + "/screen.vxs", source);
        ProgramResult r = run_program(KESTA_VX, {"encode", "screen.vxs", "-o", "Screen.VX"}, folder);
        EXPECT_EQ(r.status, 0) << r.err;
        packed = read_file(folder + "/Screen.VX");
        write_file(folder + "/p.page", "page = 1\n[a]\ntitle = T\ndirectory = C:\\\ncommand = c\n");
    }
    std::string at(const std::string& name) const { return folder + "/" + name; }
    ProgramResult sh(const std::string& script) const { return run_program("/bin/sh", {"-c", script}, folder); }
};

TEST(FileSafety, ALinkIsWrittenThroughAndStaysALink) {
    Workshop w;
    ASSERT_EQ(mkdir(w.at("elsewhere").c_str(), 0755), 0);
    write_file(w.at("elsewhere/target.vx"), "old");
    chmod(w.at("elsewhere/target.vx").c_str(), 0640);
    ASSERT_EQ(symlink("elsewhere/target.vx", w.at("hop").c_str()), 0);
    ASSERT_EQ(symlink("hop", w.at("link.vx").c_str()), 0);  // a link to a link, both relative
    ProgramResult r = run_program(KESTA_VX, {"encode", "screen.vxs", "-o", "link.vx"}, w.folder);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat(w.at("link.vx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(w.at("elsewhere/target.vx")), w.packed);
    ASSERT_EQ(stat(w.at("elsewhere/target.vx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the target keeps its permissions";
    EXPECT_EQ(folder_entries(w.at("elsewhere")).size(), 1u) << "no temporary file left";

    // A link to a folder on the way, and kesta-page's -o FOLDER through a link.
    ASSERT_EQ(symlink("elsewhere", w.at("there").c_str()), 0);
    EXPECT_EQ(run_program(KESTA_VX, {"encode", "screen.vxs", "-o", "there/via.vx"}, w.folder).status, 0);
    EXPECT_EQ(read_file(w.at("elsewhere/via.vx")), w.packed);
    ProgramResult page = run_program(KESTA_PAGE, {"write", "p.page", "-o", "there"}, w.folder);
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(read_file(w.at("elsewhere/1")).size(), 1530u);
}

// A link that leads nowhere is refused in any folder: following it would make
// a file wherever the link's maker chose.
TEST(FileSafety, ALinkThatLeadsNowhereIsRefused) {
    Workshop w;
    ASSERT_EQ(mkdir(w.at("elsewhere").c_str(), 0755), 0);
    ASSERT_EQ(symlink("elsewhere/new.vx", w.at("dangling.vx").c_str()), 0);
    ASSERT_EQ(symlink("dangling.vx", w.at("chain.vx").c_str()), 0);
    ASSERT_EQ(symlink("nofolder/new.vx", w.at("deep.vx").c_str()), 0);
    ASSERT_EQ(symlink(w.at("elsewhere/1").c_str(), w.at("page").c_str()), 0);
    const std::vector<std::vector<std::string>> runs = {
        {KESTA_VX, "encode", "screen.vxs", "-o", "dangling.vx"},
        {KESTA_VX, "encode", "screen.vxs", "-o", "chain.vx"},
        {KESTA_VX, "decode", "Screen.VX", "-o", "deep.vx"},
        {KESTA_PAGE, "write", "p.page", "-o", "page"},
    };
    for (const auto& run : runs) {
        ProgramResult r = run_program(run[0], std::vector<std::string>(run.begin() + 1, run.end()), w.folder);
        EXPECT_EQ(r.status, 1) << run[4];
        EXPECT_TRUE(contains(r.err, ": " + run[4] + ": the symbolic link ")) << r.err;
        EXPECT_TRUE(contains(r.err, " leads nowhere; nothing written\n")) << r.err;
    }
    EXPECT_TRUE(folder_entries(w.at("elsewhere")).empty());
    EXPECT_FALSE(file_exists(w.at("nofolder")));
}

// A shared folder as /tmp is: sticky, and anyone may write in it. The tools
// follow a link there only when the kernel's protected-symlinks rule would:
// the link is the user's own, or the folder owner's. Root is the user to
// protect, and the machine's "nobody" and a uid without a name are the others.
TEST(FileSafety, LinksInAStickyFolderAreFollowedOnlyWhenTheKernelWould) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    const uid_t root = 0, nobody = nobody_uid(), third = 4242;
    struct Case {
        const char* what;
        uid_t folder_owner;
        uid_t link_owner;
        uid_t runner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link, root writing", root, nobody, root, false},
        {"a third user's link in nobody's folder", nobody, third, root, false},
        {"a third user's link, nobody writing", root, third, nobody, false},
        {"root's own link", root, root, root, true},
        {"the folder owner's link", nobody, nobody, root, true},
        {"nobody's own link, nobody writing", root, nobody, nobody, true},
        {"root's link in root's folder, nobody writing", root, root, nobody, true},
    };
    Workshop w;
    ASSERT_EQ(chmod(w.folder.c_str(), 0755), 0);  // others reach it, as they reach /tmp
    ASSERT_EQ(mkdir(w.at("targets").c_str(), 0777), 0);
    ASSERT_EQ(chmod(w.at("targets").c_str(), 0777), 0);
    const std::string tool = copy_for_every_user(KESTA_VX, w.folder);
    int n = 0;
    for (const Case& c : cases) {
        std::string shared = w.at("shared" + std::to_string(++n));
        std::string target = w.at("targets/" + std::to_string(n));
        std::string link = shared + "/out.vx";
        ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        write_file(target, "old");
        ASSERT_EQ(chmod(target.c_str(), 0666), 0);
        ChildSetup maker, runner;
        maker.user = c.link_owner;
        runner.user = c.runner;
        ASSERT_EQ(run_program("/bin/ln", {"-s", target, link}, "", "", maker).status, 0) << c.what;
        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        ASSERT_EQ(st.st_uid, c.link_owner) << c.what;

        ProgramResult r = run_program(tool, {"encode", w.at("screen.vxs"), "-o", link}, "", "", runner);
        if (c.followed) {
            EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
            EXPECT_EQ(read_file(target), w.packed) << c.what;
        } else {
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(r.err, "kesta-vx: " + link + ": the symbolic link " + link + " is another user's (" +
                                 (c.link_owner == nobody ? "nobody" : "uid 4242") +
                                 ") in a sticky folder that anyone may write; not followed, nothing written\n")
                << c.what;
            EXPECT_EQ(read_file(target), "old") << c.what;
        }
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what;
        EXPECT_EQ(folder_entries(shared).size(), 1u) << c.what;
    }

    // Every hop counts, and a link to a folder on the way too: root's own link
    // leads to the third user's link in nobody's folder; nobody's link to a
    // folder in root's folder is a folder of -o FOLDER/FILE, or kesta-page's -o FOLDER.
    std::string first = w.at("shared1"), second = w.at("shared2");
    ASSERT_EQ(symlink((second + "/out.vx").c_str(), (first + "/hop.vx").c_str()), 0);
    ASSERT_EQ(symlink(w.at("targets").c_str(), (first + "/dir").c_str()), 0);
    ASSERT_EQ(lchown((first + "/dir").c_str(), nobody, nobody), 0);
    const std::vector<std::vector<std::string>> runs = {
        {KESTA_VX, "encode", "screen.vxs", "-o", first + "/hop.vx"},
        {KESTA_VX, "encode", "screen.vxs", "-o", first + "/dir/1"},
        {KESTA_PAGE, "write", "p.page", "-o", first + "/dir"},
    };
    for (const auto& run : runs) {
        ProgramResult r = run_program(run[0], std::vector<std::string>(run.begin() + 1, run.end()), w.folder);
        EXPECT_EQ(r.status, 1) << run[4];
        EXPECT_TRUE(contains(r.err, ": " + run[4] + ": the symbolic link ")) << r.err;
        EXPECT_TRUE(contains(r.err, " is another user's (")) << r.err;
    }
    EXPECT_EQ(read_file(w.at("targets/1")), "old");
    EXPECT_EQ(read_file(w.at("targets/2")), "old");
    EXPECT_EQ(folder_entries(w.at("targets")).size(), sizeof cases / sizeof cases[0]);
}

TEST(FileSafety, FifosDevicesAndStandardOutputAreWrittenIntoNotReplaced) {
    Workshop w;
    ASSERT_EQ(mkfifo(w.at("pipe").c_str(), 0600), 0);
    ProgramResult fifo = w.sh("cat pipe > got & " + std::string(KESTA_VX) +
                              " encode screen.vxs -o pipe; s=$?; wait; exit $s");
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(read_file(w.at("got")), w.packed);
    struct stat st;
    ASSERT_EQ(lstat(w.at("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    ProgramResult null = run_program(KESTA_VX, {"encode", "screen.vxs", "-o", "/dev/null"}, w.folder);
    EXPECT_EQ(null.status, 0) << null.err;
    ASSERT_EQ(lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // /dev/stdout and "-" are the descriptor the shell set up; /dev/stdout stays a link.
    struct stat before;
    ASSERT_EQ(lstat("/dev/stdout", &before), 0);
    for (const char* name : {"/dev/stdout", "-"}) {
        ProgramResult r = run_program(KESTA_VX, {"encode", "screen.vxs", "-o", name}, w.folder);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, w.packed) << name;
    }
    ASSERT_EQ(lstat("/dev/stdout", &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), S_ISLNK(before.st_mode));
    EXPECT_EQ(st.st_ino, before.st_ino);
    // Appending through /dev/stdout appends: the shell's >> is kept.
    write_file(w.at("log"), "start\n");
    EXPECT_EQ(w.sh(std::string(KESTA_VX) + " decode Screen.VX -o /dev/stdout >> log").status, 0);
    EXPECT_EQ(read_file(w.at("log")), "start\n" + w.source);
}

TEST(FileSafety, StandardInputAsSource) {
    Workshop w;
    ProgramResult enc = run_program(KESTA_VX, {"encode", "-", "-o", "-"}, w.folder, w.source);
    EXPECT_EQ(enc.status, 0) << enc.err;
    EXPECT_EQ(enc.out, w.packed);
    EXPECT_TRUE(contains(enc.err, "of the 548 bytes used")) << enc.err;
    ProgramResult dec = run_program(KESTA_VX, {"decode", "-"}, w.folder, w.packed);
    EXPECT_EQ(dec.out, w.source);
    ProgramResult page = run_program(KESTA_PAGE, {"write", "-", "-o", "-"}, w.folder, read_file(w.at("p.page")));
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.out.size(), 1530u);
    ProgramResult back = run_program(KESTA_PAGE, {"read", "-"}, w.folder, page.out);
    EXPECT_TRUE(contains(back.out, "title = T\n")) << back.out;
}

TEST(FileSafety, TheInputIsNeverTheOutput) {
    Workshop w;
    ASSERT_EQ(symlink("screen.vxs", w.at("alias.vxs").c_str()), 0);
    ASSERT_EQ(link(w.at("Screen.VX").c_str(), w.at("hard.vx").c_str()), 0);
    const std::vector<std::vector<std::string>> runs = {
        {KESTA_VX, "encode", "screen.vxs", "-o", "screen.vxs"},
        {KESTA_VX, "encode", "screen.vxs", "-o", "alias.vxs"},
        {KESTA_VX, "encode", "alias.vxs", "-o", "./screen.vxs"},
        {KESTA_VX, "decode", "Screen.VX", "-o", "hard.vx"},
        {KESTA_PAGE, "write", "p.page", "-o", "p.page"},
    };
    for (const auto& run : runs) {
        ProgramResult r = run_program(run[0], std::vector<std::string>(run.begin() + 1, run.end()), w.folder);
        EXPECT_EQ(r.status, 1) << run[2] << " " << run[4];
        EXPECT_TRUE(contains(r.err, "is the input file; nothing written")) << r.err;
    }
    EXPECT_EQ(read_file(w.at("screen.vxs")), w.source);
    EXPECT_EQ(read_file(w.at("Screen.VX")), w.packed);
    EXPECT_TRUE(contains(read_file(w.at("p.page")), "title = T"));
}

TEST(FileSafety, AReadOnlyFileIsNotReplaced) {
    Workshop w;
    write_file(w.at("1"), std::string(1530, ' '));
    chmod(w.at("1").c_str(), 0444);
    ProgramResult r = run_program(KESTA_PAGE, {"write", "p.page", "-o", "1"}, w.folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kesta-page: 1: Permission denied\n");
    EXPECT_EQ(read_file(w.at("1")), std::string(1530, ' '));
    chmod(w.at("Screen.VX").c_str(), 0444);
    EXPECT_EQ(run_program(KESTA_VX, {"encode", "screen.vxs", "-o", "Screen.VX"}, w.folder).status, 1);
}

TEST(FileSafety, EveryWriteIsChecked) {
    Workshop w;
    // A full device.
    const std::string vx = KESTA_VX, page = KESTA_PAGE;
    for (const std::string& command :
         {vx + " decode Screen.VX > /dev/full", vx + " show Screen.VX > /dev/full",
          vx + " encode screen.vxs -o /dev/full", vx + " new > /dev/full", page + " read 1 > /dev/full",
          page + " list . > /dev/full", vx + " --help > /dev/full"}) {
        run_program(KESTA_PAGE, {"write", "p.page", "-o", "."}, w.folder);
        ProgramResult r = w.sh("exec " + command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_TRUE(contains(r.err, "No space left on device")) << command << ": " << r.err;
    }
}

// A file size limit ("ulimit -f") is a write error as a full disk is: the old
// file stays whole, no temporary file is left, one message, status 1 (not
// the kill of SIGXFSZ).
TEST(FileSafety, AFileSizeLimitIsAWriteError) {
    Workshop w;
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {KESTA_VX, {"encode", "screen.vxs", "-o", "keep"}, "kesta-vx: keep: File too large\n"},
        {KESTA_VX, {"decode", "Screen.VX", "-o", "keep"}, "kesta-vx: keep: File too large\n"},
        {KESTA_VX, {"new", "--force", "-o", "keep"}, "kesta-vx: keep: File too large\n"},
        {KESTA_PAGE, {"write", "p.page", "-o", "keep"}, "kesta-page: keep: File too large\n"},
        {KESTA_VX, {"decode", "Screen.VX"}, "kesta-vx: standard output: File too large\n"},
    };
    ChildSetup limited;
    limited.file_size_limit = 512;  // less than any of the outputs
    for (const Case& c : cases) {
        write_file(w.at("keep"), "keep");
        ProgramResult r = run_program(c.program, c.args, w.folder, "", limited);
        EXPECT_EQ(r.signal, 0) << c.message;
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(read_file(w.at("keep")), "keep") << c.message;
        for (const std::string& name : folder_entries(w.folder))
            EXPECT_FALSE(contains(name, ".tmp-")) << c.message << ": " << name;
    }
}

// In a sticky folder anyone may write, a file of another user than the
// writer and the folder's owner is not replaced, nor a device written into,
// as the kernel's protected-regular and protected-fifos rules keep root from
// writing into such a file: whoever owns it chose its name and would own, or
// read, what root put there.
TEST(FileSafety, AnotherUsersFileInAStickyFolderIsNotWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    Workshop w;
    const uid_t nobody = nobody_uid();
    ASSERT_EQ(chmod(w.folder.c_str(), 0755), 0);
    struct Case {
        uid_t folder_owner;
        uid_t file_owner;
        bool device;  // a node of /dev/null's device, else a regular file
        bool written;
    };
    const Case cases[] = {
        {0, nobody, false, false}, {0, nobody, true, false}, {nobody, nobody, false, true}, {0, 0, false, true}};
    int n = 0;
    for (const Case& c : cases) {
        std::string shared = w.at("shared" + std::to_string(++n));
        std::string file = shared + "/out.vx";
        ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        struct stat null;
        ASSERT_EQ(stat("/dev/null", &null), 0);
        if (c.device) {
            ASSERT_EQ(mknod(file.c_str(), S_IFCHR | 0666, null.st_rdev), 0);
        } else {
            write_file(file, "old");
        }
        ASSERT_EQ(chown(file.c_str(), c.file_owner, c.file_owner), 0);
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        ProgramResult r = run_program(KESTA_VX, {"encode", "screen.vxs", "-o", file}, w.folder);
        EXPECT_EQ(r.status, c.written ? 0 : 1) << file << ": " << r.err;
        if (!c.device) {
            EXPECT_EQ(read_file(file), c.written ? w.packed : "old") << file;
        }
        if (!c.written) {
            EXPECT_EQ(r.err, "kesta-vx: " + file + ": another user's file (nobody) in a sticky folder "
                             "that anyone may write; nothing written\n");
        }
        struct stat st;
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.file_owner) << "the file stays its owner's";
        EXPECT_EQ(S_ISCHR(st.st_mode), c.device);
        EXPECT_EQ(folder_entries(shared).size(), 1u);
    }
}

}  // namespace
