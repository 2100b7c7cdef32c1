// kesta-cmd run as a program: the lines it takes from standard input and from /C.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "tests/tools/run_program.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A line longer than 4095 bytes is refused whole and the shell goes on: no
// piece of it runs as a command of its own.
TEST(Interpreter, RefusesALineTooLongWholeAndGoesOn) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    std::string input = "echo " + std::string(5000, 'A') + " touch SPLIT\n" +
                        "echo " + std::string(100000, 'B') + " touch SPLIT2\n" +
                        "echo " + std::string(4090, 'C') + "\n" +  // 4095 bytes: fits
                        "touch AFTER\n";
    ProgramResult r = run_program(KESTA_CMD, {}, folder, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(file_exists(folder + "/SPLIT"));
    EXPECT_FALSE(file_exists(folder + "/SPLIT2"));
    EXPECT_TRUE(file_exists(folder + "/AFTER")) << "the line after the long ones ran";
    EXPECT_FALSE(contains(r.out, "AAAA") || contains(r.out, "BBBB")) << "nothing of a long line ran";
    EXPECT_TRUE(contains(r.out, std::string(4090, 'C') + "\n")) << "a line of 4095 bytes runs";
    size_t first = r.err.find("kesta-cmd: line too long");
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kesta-cmd: line too long", first + 1), std::string::npos) << r.err;
}

// /C takes its text from the arguments, where no line limit applies: a long
// text runs whole, as one command.
TEST(Interpreter, RunsALongSlashCTextWhole) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    std::string text = "echo " + std::string(100000, 'A') + " touch SPLIT";
    ProgramResult r = run_program(KESTA_CMD, {"/C", text}, folder);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(100000, 'A') + " touch SPLIT\n");
    EXPECT_FALSE(file_exists(folder + "/SPLIT"));
    EXPECT_EQ(r.err, "");
}

// Variables, the exit status and the folder carry from one line to the next.
TEST(Interpreter, StateCarriesFromLineToLine) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
    const std::string input =
        "greeting='hello there'\n"
        "echo \"1 $greeting\"\n"
        "sh -c 'echo \"2 $greeting\"'\n"        // set on a line: in the environment of later programs
        "false\n"
        "echo \"3 $?\"\n"
        "unset greeting\n"
        "echo \"4 [$greeting]\"\n"
        "cd sub && x=in-sub\n"                   // the shell's cd moves the session
        "pwd\n"
        "echo \"5 $x\"\n"
        "exit 7\n"
        "echo never\n";
    ProgramResult r = run_program(KESTA_CMD, {}, folder, input);
    EXPECT_EQ(r.status, 7);
    std::string real = folder;
    char buffer[4096];
    if (realpath(folder.c_str(), buffer)) real = buffer;
    EXPECT_EQ(r.out, "1 hello there\n2 hello there\n3 1\n4 []\n" + real + "/sub\n5 in-sub\n") << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(Interpreter, ErrorsNameKestaCmd) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult r = run_program(KESTA_CMD, {}, folder, "no-such-command-here\necho \"open\nexit\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "kesta-cmd: 1: eval: no-such-command-here: not found")) << r.err;
    EXPECT_TRUE(contains(r.err, "kesta-cmd: 1: eval: Syntax error: Unterminated quoted string")) << r.err;
    EXPECT_FALSE(contains(r.err, "sh:")) << r.err;
    ProgramResult once = run_program(KESTA_CMD, {"/C", "no-such-command-here"}, folder);
    EXPECT_EQ(once.status, 127);
    EXPECT_TRUE(contains(once.err, "kesta-cmd: ")) << once.err;
}

// A program kesta-cmd starts itself (no shell in between) that cannot run
// is named in the message, with the shell's status for it.
TEST(Interpreter, AProgramThatCannotStartIsNamed) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    write_file(folder + "/junk", std::string("\x01\x02\x03 not a program"));
    ASSERT_EQ(chmod((folder + "/junk").c_str(), 0755), 0);
    ProgramResult r = run_program(KESTA_CMD, {"/C", "junk"}, folder);
    EXPECT_EQ(r.status, 126);
    EXPECT_TRUE(contains(r.err, "kesta-cmd: ") && contains(r.err, "/junk: Exec format error")) << r.err;
    EXPECT_EQ(r.out, "");
}

// cd is kesta-cmd's own: quotes, blanks, DOS's "cd..", "~", "-" and drive
// paths through KESTA_DRIVES, with the menu's rules (any case, "\" or "/").
TEST(Interpreter, ChangeFolder) {
    TempFolder test_folder;
    std::string made = test_folder.path();
    char buffer[4096];
    std::string folder = realpath(made.c_str(), buffer) ? buffer : made;
    for (const char* sub : {"/My Games", "/My Games/Deep", "/Tools", "/home"})
        ASSERT_EQ(mkdir((folder + sub).c_str(), 0755), 0);
    struct Case {
        std::string line;
        std::string folder;  // where pwd is afterwards, under folder
    };
    const Case cases[] = {
        {"cd \"My Games\"", "/My Games"},
        {"cd..", ""},
        {"cd My Games", "/My Games"},
        {"CD 'Deep'", "/My Games/Deep"},
        {"cd ..\\..\\tools", "/Tools"},           // DOS separators, any case
        {"cd -", "/My Games/Deep"},
        {"cd ~", "/home"},
        {"cd", "/home"},
        {"cd D:\\MY GAMES", "/My Games"},          // a drive of KESTA_DRIVES
        {"cd C:" + folder + "/Tools", "/Tools"},  // C: is /
        {"cd d:/", ""},
    };
    std::string input, expected;
    for (const Case& c : cases) {
        input += c.line + "\npwd\n";
        if (c.line == "cd -") expected += folder + c.folder + "\n";  // cd - shows where it went
        expected += folder + c.folder + "\n";
    }
    input += "cd nowhere\necho \"status $?\"\ncd Q:\\\n";
    std::string script = "HOME='" + folder + "/home' KESTA_DRIVES='D=" + folder + "' exec " KESTA_CMD;
    ProgramResult r = run_program("/bin/sh", {"-c", script}, folder, input);
    EXPECT_EQ(r.out, expected + "status 1\n") << r.err;
    EXPECT_TRUE(contains(r.err, "kesta-cmd: cd: nowhere: No such file or directory")) << r.err;
    EXPECT_TRUE(contains(r.err, "kesta-cmd: cd: Q:\\: no such drive")) << r.err;
}

// At a terminal: a prompt, line editing and history from readline.
TEST(Interpreter, TerminalLineEditingAndHistory) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    // Type a line, recall it with Up, edit it (Home, a word in front), run it.
    ProgramResult r = run_on_terminal("/bin/sh", {"-c", "KESTA_CMD_HISTORY= exec " KESTA_CMD}, folder,
                                      "echo one\r\x1b[A\x1b[H\x1b[3~\x1b[3~\x1b[3~\x1b[3~printf '%s\\n' two\rexit\r");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "\r\none\r\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "two\r\none\r\n")) << "the recalled line, edited, ran: " << r.out;
    EXPECT_TRUE(contains(r.out, ">")) << "a prompt at the terminal";
}

}  // namespace
