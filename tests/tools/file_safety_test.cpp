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
    ASSERT_EQ(symlink("elsewhere/new.vx", w.at("dangling.vx").c_str()), 0);
    for (const char* name : {"link.vx", "dangling.vx"}) {
        ProgramResult r = run_program(KESTA_VX, {"encode", "screen.vxs", "-o", name}, w.folder);
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat st;
        ASSERT_EQ(lstat(w.at(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    EXPECT_EQ(read_file(w.at("elsewhere/target.vx")), w.packed);
    EXPECT_EQ(read_file(w.at("elsewhere/new.vx")), w.packed);
    struct stat st;
    ASSERT_EQ(stat(w.at("elsewhere/target.vx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the target keeps its permissions";
    EXPECT_EQ(folder_entries(w.at("elsewhere")).size(), 2u) << "no temporary file left";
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
    // A disk that fills up: a file size limit of 512 bytes, the signal ignored
    // so that the write fails as on a full disk. The old file stays whole.
    write_file(w.at("keep.vx"), "keep");
    ProgramResult full = w.sh("trap '' XFSZ; ulimit -f 1; exec " + vx + " encode screen.vxs -o keep.vx");
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(contains(full.err, "kesta-vx: keep.vx: File too large")) << full.err;
    EXPECT_EQ(read_file(w.at("keep.vx")), "keep");
    for (const std::string& name : folder_entries(w.folder))
        EXPECT_FALSE(contains(name, ".tmp-")) << name;
}

}  // namespace
