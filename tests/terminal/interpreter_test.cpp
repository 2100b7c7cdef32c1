// kesta-cmd's reading of a command line: direct programs, DOS-style names, and what goes to /bin/sh.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "interpreter/command_line.h"
#include "tests/common/temp_folder.h"

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, FirstWordEndsAtBlankTabOrSlash) {
    struct { const char* Line; const char* Word; const char* Rest; } cases[] = {
        {"TALVERN/scrsave/mo", "TALVERN", "/scrsave/mo"},
        {"TALVERN 3 59/writedata", "TALVERN", " 3 59/writedata"},
        {"  \tPLAY    ", "PLAY", "    "},
        {"/usr/bin/top", "", "/usr/bin/top"},
        {"./x", ".", "/x"},
        {"", "", ""},
    };
    for (auto& c : cases) {
        std::string rest;
        EXPECT_EQ(first_word(c.Line, &rest), c.Word) << c.Line;
        EXPECT_EQ(rest, c.Rest) << c.Line;
    }
    EXPECT_EQ(split_words(" 3 59/writedata "), (Words{"3", "59/writedata"}));
    EXPECT_EQ(split_words("\t/scrsave/mo"), (Words{"/scrsave/mo"}));
}

TEST(CommandLine, ShellMetacharactersAndExit) {
    const char* shell[] = {"ls | less", "a > b", "echo $HOME", "a && b", "x;y", "echo 'q'", "ls *.c",
                           "A=1 prog", "cat ~/x", "a `b`"};
    for (const char* line : shell) EXPECT_TRUE(has_shell_metacharacters(line)) << line;
    const char* plain[] = {"TALVERN/scrsave/mo", "PLAY  ", "TALVERN 3 59/writedata", "top -d 1"};
    for (const char* line : plain) EXPECT_FALSE(has_shell_metacharacters(line)) << line;
    for (const char* line : {"exit", "EXIT", "  Exit  ", "eXiT\r"}) EXPECT_TRUE(is_exit_command(line)) << line;
    for (const char* line : {"exit 1", "exits", "", "quit"}) EXPECT_FALSE(is_exit_command(line)) << line;
}

// A folder with TALVERN.exe, play (executable), notes.txt (not executable) and games/;
// and a second folder standing for PATH with tool.BAT.
class ProgramFolder : public testing::Test {
protected:
    TempFolder home_folder{"cmd-home"}, bin_folder{"cmd-bin"};
    std::string home = home_folder.path(), bin = bin_folder.path();
    void make(const std::string& path, mode_t mode) {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("#!/bin/sh\n", f);
        fclose(f);
        chmod(path.c_str(), mode);
    }
    void SetUp() override {
        make(home + "/TALVERN.exe", 0755);
        make(home + "/play", 0755);
        make(home + "/notes.txt", 0644);
        mkdir((home + "/games").c_str(), 0755);
        make(bin + "/tool.BAT", 0755);
    }
};

TEST_F(ProgramFolder, ProgramsAreFoundAsDosFindsThem) {
    EXPECT_EQ(find_program("TALVERN", home, bin), home + "/TALVERN.exe");
    EXPECT_EQ(find_program("talvern", home, bin), home + "/TALVERN.exe");
    EXPECT_EQ(find_program("TALVERN.EXE", home, bin), home + "/TALVERN.exe");
    EXPECT_EQ(find_program("PLAY", home, bin), home + "/play");
    EXPECT_EQ(find_program("tool", home, bin), bin + "/tool.BAT");
    EXPECT_EQ(find_program("notes.txt", home, bin), "");  // not executable
    EXPECT_EQ(find_program("games", home, bin), "");      // a folder
    EXPECT_EQ(find_program("missing", home, bin), "");
}

TEST_F(ProgramFolder, ArgumentsRunDirectOrThroughTheShell) {
    EXPECT_EQ(command_arguments("TALVERN/scrsave/mo", home, bin),
              (Words{home + "/TALVERN.exe", "/scrsave/mo"}));
    EXPECT_EQ(command_arguments("TALVERN 3 59/writedata", home, bin),
              (Words{home + "/TALVERN.exe", "3", "59/writedata"}));
    EXPECT_EQ(command_arguments("PLAY" + std::string(26, ' '), home, bin), (Words{home + "/play"}));
    EXPECT_EQ(command_arguments("/usr/bin/top", home, bin), (Words{"/bin/sh", "-c", "/usr/bin/top"}));
    EXPECT_EQ(command_arguments("./play", home, bin), (Words{"/bin/sh", "-c", "./play"}));
    EXPECT_EQ(command_arguments("play | less", home, bin), (Words{"/bin/sh", "-c", "play | less"}));
    EXPECT_EQ(command_arguments("ls -l", home, bin), (Words{"/bin/sh", "-c", "ls -l"}));
}

}  // namespace
