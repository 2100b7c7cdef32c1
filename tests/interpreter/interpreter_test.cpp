// kesta-cmd's reading of a command line: direct programs, DOS-style names, and what goes to /bin/sh.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "interpreter/cd_argument.h"
#include "interpreter/command_line.h"
#include "interpreter/dos_words.h"
#include "interpreter/shell_report.h"
#include "tests/common/temp_folder.h"

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, FirstWordEndsAtBlankOrTab) {
    struct { const char* Line; const char* Word; const char* Rest; } cases[] = {
        {"TALVERN/scrsave/mo", "TALVERN/scrsave/mo", ""},
        {"TALVERN 3 59/writedata", "TALVERN", " 3 59/writedata"},
        {"  \tPLAY    ", "PLAY", "    "},
        {"/usr/bin/top -d 1", "/usr/bin/top", " -d 1"},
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

// The DOS words stand alone in any case; SET takes the rest of its line as
// it is; every other "set" line, and any word with more after it, is not one.
TEST(DosWords, ReadAsDosReadsItsBuiltIns) {
    using K = DosWord;
    struct { const char* Line; K::Kind Kind; const char* Name; const char* Value; } cases[] = {
        {"D:", K::Drive, "", ""},
        {"  q: \t", K::Drive, "", ""},
        {"cls", K::Cls, "", ""},
        {" ClS ", K::Cls, "", ""},
        {"VER", K::Ver, "", ""},
        {"Set", K::SetList, "", ""},
        {"SET X=1", K::SetValue, "X", "1"},
        {"set  path=C:\\DOS;$HOME  ", K::SetValue, "path", "C:\\DOS;$HOME  "},  // literal, blanks kept
        {"set X=", K::SetValue, "X", ""},
        {"set X==a b", K::SetValue, "X", "=a b"},
        {"set A-B='q' | x", K::SetValue, "A-B", "'q' | x"},
        {"set -e", K::ShellSet, "", ""},
        {"set +x", K::ShellSet, "", ""},
        {"set -o x=1", K::ShellSet, "", ""},
        {"set -x=1", K::ShellSet, "", ""},
        {"set =1", K::ShellSet, "", ""},
        {"set a b=1", K::ShellSet, "", ""},
        {"set -- a", K::ShellSet, "", ""},
        {"D:\\", K::None, "", ""},
        {"D: x", K::None, "", ""},
        {"1:", K::None, "", ""},
        {"cls now", K::None, "", ""},
        {"ver 2", K::None, "", ""},
        {"settle X=1", K::None, "", ""},
        {"set;ls", K::None, "", ""},
        {"echo set X=1", K::None, "", ""},
        {"", K::None, "", ""},
    };
    for (auto& c : cases) {
        DosWord got = read_dos_word(c.Line);
        EXPECT_EQ(got.kind, c.Kind) << c.Line;
        EXPECT_EQ(got.name, c.Name) << c.Line;
        EXPECT_EQ(got.value, c.Value) << c.Line;
    }
    EXPECT_EQ(read_dos_word(" q: ").drive, 'q');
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

// A "/" splits DOS switches off a program's name only where it can be a
// switch; everywhere else the first word is a path, for the shell.
TEST_F(ProgramFolder, ASlashIsAPathUnlessItCanBeASwitch) {
    make(home + "/games/run.sh", 0755);
    struct { std::string Line; Words Arguments; } cases[] = {
        {"TALVERN/scrsave/mo", {home + "/TALVERN.exe", "/scrsave/mo"}},
        {"play/x:3/-p /q", {home + "/play", "/x:3/-p", "/q"}},
        {"tool/w", {bin + "/tool.BAT", "/w"}},
        {"games/run.sh", {"/bin/sh", "-c", "games/run.sh"}},      // a file of that path
        {"games/missing", {"/bin/sh", "-c", "games/missing"}},    // a folder of that name
        {"play/run.sh", {"/bin/sh", "-c", "play/run.sh"}},        // not a switch
        {"play/", {"/bin/sh", "-c", "play/"}},
        {"play//x", {"/bin/sh", "-c", "play//x"}},
        {"missing/x", {"/bin/sh", "-c", "missing/x"}},            // no such program
        {"/usr/bin/top", {"/bin/sh", "-c", "/usr/bin/top"}},
        {"./play", {"/bin/sh", "-c", "./play"}},
    };
    for (auto& c : cases) EXPECT_EQ(command_arguments(c.Line, home, bin), c.Arguments) << c.Line;
}

// Where every user may write, a program of the current folder is passed over
// for the search path, and the caller learns which file that was. (Owners
// other than the user are tested with the program, as root.)
TEST_F(ProgramFolder, ProgramsEveryUserMayHavePutThereArePassedOver) {
    make(bin + "/play", 0755);
    std::string passed, why;
    chmod(home.c_str(), 01777);
    EXPECT_EQ(find_program("play", home, bin, &passed, &why), bin + "/play");
    EXPECT_EQ(passed, home + "/play");
    EXPECT_EQ(why, "every user may write to its folder");
    passed.clear();
    EXPECT_EQ(find_program("talvern", home, bin + "::.", &passed), "") << "empty and \".\" entries are the folder too";
    EXPECT_EQ(passed, home + "/TALVERN.exe");
    EXPECT_EQ(command_arguments("TALVERN/scrsave", home, bin), (Words{"/bin/sh", "-c", "TALVERN/scrsave"}));
    chmod(home.c_str(), 0755);
    chmod((home + "/play").c_str(), 0777);
    passed.clear();
    EXPECT_EQ(find_program("PLAY", home, bin, &passed, &why), bin + "/play");
    EXPECT_EQ(why, "every user may write to it");
    chmod((home + "/play").c_str(), 0755);
    passed.clear();
    EXPECT_EQ(find_program("PLAY", home, bin, &passed, &why), home + "/play");
    EXPECT_EQ(passed, "");
}

// The built-in cd reads its word as a POSIX shell does; what only a shell can
// expand is the shell's; an open quote is refused.
TEST(CdLine, ReadsTheArgumentAsAShellDoes) {
    using K = CdArgument;
    struct { const char* Line; K::Kind Kind; const char* Text; } cases[] = {
        {"cd My\\ Games", K::Folder, "My Games"},
        {"cd My Games  ", K::Folder, "My Games"},
        {"cd 'it'\\''s'", K::Folder, "it's"},
        {"cd \"say \\\"hi\\\"\"", K::Folder, "say \"hi\""},
        {"cd \"C:\\TMP\"", K::Folder, "C:\\TMP"},              // \T in double quotes stays
        {"cd ..\\TOOLS", K::Folder, "..\\TOOLS"},                 // a DOS separator
        {"cd a\\\\b", K::Folder, "a\\b"},
        {"cd a\\$b", K::Folder, "a$b"},
        {"cd 'a$b'", K::Folder, "a$b"},
        {"cd a#b", K::Folder, "a#b"},
        {"cd..", K::Folder, ".."},
        {"CD\\", K::Folder, "\\"},
        {"cd", K::Folder, ""},
        {"cd ''", K::Folder, ""},
        {"cd \"$HOME\"", K::ForShell, ""},
        {"cd \"`pwd`/x\"", K::ForShell, ""},
        {"cd $D", K::ForShell, ""},
        {"cd x && ls", K::ForShell, ""},
        {"cd x #note", K::ForShell, ""},
        {"cd -P /tmp", K::ForShell, ""},
        {"cd '-L'", K::ForShell, ""},
        {"cd -", K::Folder, "-"},
        {"cd \"a\\\nb\"", K::Folder, "ab"},
        {"cd *", K::ForShell, ""},
        {"cd \"open", K::OpenQuote, ""},
        {"cd \"$HOME", K::OpenQuote, ""},
        {"cd 'it", K::OpenQuote, ""},
        {"cdx", K::NotCd, ""},
        {"echo cd", K::NotCd, ""},
    };
    for (auto& c : cases) {
        CdArgument got = read_cd_line(c.Line);
        EXPECT_EQ(got.kind, c.Kind) << c.Line;
        EXPECT_EQ(got.text, c.Text) << c.Line;
    }
    EXPECT_TRUE(read_cd_line("cd ~/x").tilde);
    EXPECT_FALSE(read_cd_line("cd '~'/x").tilde);
    EXPECT_TRUE(read_cd_line("cd ''").given);
    EXPECT_FALSE(read_cd_line("cd  ").given);
}

// What the shell hands back after a line, and what the session keeps of it.
TEST(ShellReport, ReadsTheShellsStateAndKeepsWhatNoShellHolds) {
    using std::string;
    using namespace std::string_literals;
    ShellReport report;
    const string whole = "A=1\0B=two\nlines\0PWD=/etc\0\0"s + "0\n0027\n/tmp/x\ny\n";
    ASSERT_TRUE(parse_shell_report(whole, report));
    EXPECT_TRUE(report.environment_read);
    EXPECT_EQ(report.environment, (Words{"A=1", "B=two\nlines", "PWD=/etc"}));
    EXPECT_EQ(report.folder, "/tmp/x\ny");
    EXPECT_EQ(report.mask, 027u);
    EXPECT_EQ(environment_after({"A-B=1", "A=0", "gone=1", "x.y=2"}, report, "/tmp/x\ny"),
              (Words{"A=1", "B=two\nlines", "PWD=/tmp/x\ny", "A-B=1", "x.y=2"}));

    ASSERT_TRUE(parse_shell_report("\0" "126\n022\n/tmp\n"s, report));  // env could not run
    EXPECT_FALSE(report.environment_read);
    EXPECT_EQ(report.environment_status, 126);
    EXPECT_EQ(environment_after({"A=0", "PWD=.."}, report, "/tmp"), (Words{"A=0", "PWD=/tmp"}));

    ASSERT_TRUE(parse_shell_report("A=1\0\0" "0\n077\n"s, report));  // the folder has gone
    EXPECT_EQ(report.folder, "");
    for (const string& cut : {""s, "A=1\0"s, "A=1\0\0"s, "A=1\0\0" "0"s, "A=1\0\0" "0\n"s, "A=1\0\0" "0\n022"s,
                              "A=1\0\0" "0\n099\n"s, "A=1\0\0" "0\n022\nrel\n"s, "A=1\0\0" "0\n022\n/x"s})
        EXPECT_FALSE(parse_shell_report(cut, report)) << cut.size();
}

}  // namespace
