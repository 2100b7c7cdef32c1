// kesta-cmd run as a program: the lines it takes from standard input and from /C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/common/run_program.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string real_path(const std::string& path) {
    char buffer[4096];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// kesta-cmd with these variables added to the test's environment.
ProgramResult run_cmd_with(const std::vector<std::string>& variables, const std::vector<std::string>& args,
                           const std::string& folder, const std::string& input = std::string()) {
    std::vector<std::string> env_args = variables;
    env_args.push_back(KESTA_CMD);
    env_args.insert(env_args.end(), args.begin(), args.end());
    return run_program("/usr/bin/env", env_args, folder, input);
}

void make_script(const std::string& path, const std::string& body, mode_t mode = 0755) {
    write_file(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), mode);
}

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

// The line VER prints.
const std::string VersionLine = "kesta-cmd (Menu Kesta) " KESTA_VERSION ", the DOS command interpreter on Linux\n";

// A folder with programs named cls, set and ver, to stand first on PATH, and
// a folder d for drive D:.
struct DosWordFolders {
    TempFolder test_folder;
    std::string folder = real_path(test_folder.path());
    std::string bin = folder + "/bin";
    std::string path = bin + ":/usr/bin:/bin";
    std::string drives = "KESTA_DRIVES=D=" + folder + "/d";
    DosWordFolders() {
        mkdir(bin.c_str(), 0755);
        mkdir((folder + "/d").c_str(), 0755);
        for (const char* name : {"cls", "set", "ver"}) make_script(bin + "/" + name, "echo \"program $0 $*\"");
    }
};

// /C with the DOS words: they win over programs of the same name on PATH;
// with words after them CLS and VER are the programs', and a set line that
// is not DOS's SET is the shell's.
TEST(Interpreter, SlashCDosWords) {
    DosWordFolders f;
    struct Case {
        std::string text;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"VER", 0, VersionLine, ""},
        {"ver", 0, VersionLine, ""},
        {"Ver", 0, VersionLine, ""},
        {"ver 2", 0, "program " + f.bin + "/ver 2\n", ""},
        {"CLS", 0, "", ""},  // not a terminal: nothing written
        {"cls", 0, "", ""},
        {"cls x", 0, "program " + f.bin + "/cls x\n", ""},
        {"SET X=1", 0, "", ""},
        {"set -e", 0, "", ""},
        {"set +x", 0, "", ""},
        {"set -x; echo hi", 0, "hi\n", "+ echo hi\n"},
        {"set -e; false; echo no", 1, "", ""},
        {"set -- a b; echo $2", 0, "b\n", ""},
        {"D:", 0, "", ""},
        {"q:", 1, "", "kesta-cmd: q:: no such drive (KESTA_DRIVES sets up drives besides C:)\n"},
        {"EXIT", 0, "", ""},
        {"Exit 3", 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProgramResult r = run_cmd_with({"PATH=" + f.path, f.drives}, {"/C", c.text}, f.folder);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // SET alone lists the session's variables in the environment's order, not sorted.
    ProgramResult listed = run_program("/usr/bin/env", {"-i", "Z=last letter", "A=x=y", "PATH=" + f.path, KESTA_CMD,
                                                        "/C", "set"}, f.folder);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Z=last letter\nA=x=y\nPATH=" + f.path + "\nPWD=" + f.folder + "\n");
}

// In a session the DOS words carry: SET's variables reach the shell and its
// programs, SET X= removes X, D: moves to the drive's folder; the shell's
// set still works; EXIT in any case leaves with its status.
TEST(Interpreter, DosWordsCarryFromLineToLine) {
    DosWordFolders f;
    const std::string input =
        "SET X=1\n"
        "set\n"
        "echo \"1 $X\"\n"
        "sh -c 'echo \"2 $X\"'\n"
        "Set Y=$HOME  a \n"                 // literal, the trailing blank kept
        "printf '3 [%s]\\n' \"$Y\"\n"
        "SET X=\n"
        "echo \"4 [${X-unset}]\"\n"
        "set NEVER=\n"                      // removing what is not there: no error
        "echo \"5 $?\"\n"
        "d:\n"
        "/bin/pwd\n"
        "cls\n"
        "Q:\n"
        "echo \"6 $?\"\n"
        "set -e; false; echo never\n"
        "echo 7 after\n"
        "set -x; echo 8\n"
        "VER\n"
        "eXiT 4\n"
        "echo never\n";
    ProgramResult r = run_program("/usr/bin/env", {"-i", "PATH=" + f.path, f.drives, KESTA_CMD}, f.folder, input);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "PATH=" + f.path + "\n" + f.drives + "\nPWD=" + f.folder + "\nX=1\n" +
                         "1 1\n2 1\n3 [$HOME  a ]\n4 [unset]\n5 0\n" + f.folder + "/d\n6 1\n7 after\n8\n" +
                         VersionLine);
    EXPECT_EQ(r.err, "kesta-cmd: Q:: no such drive (KESTA_DRIVES sets up drives besides C:)\n+ echo 8\n");
}

// A program in the current folder runs before PATH only where no other user
// can have put it there: neither it nor the folder writable by every user,
// and it belongs to the user, to root or to the folder's owner. Otherwise the
// name is looked up on PATH and a warning names the file passed over. The
// planted files are made by nobody, as another user of the machine would.
TEST(Interpreter, CurrentFolderProgramsRunOnlyWhereNoOtherUserPutThem) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant files as another user";
    struct Case {
        const char* what;
        mode_t folder_mode;
        bool planted_by_nobody;
        mode_t program_mode;
        bool folder_of_nobody;
        bool runs_planted;
    };
    const Case cases[] = {
        {"the user's own program in the user's folder", 0755, false, 0755, false, true},
        {"a folder shared with a group, the program the user's", 0775, false, 0755, false, true},
        {"another user's program in the folder that user owns", 0755, true, 0755, true, true},
        {"another user's program in a sticky folder every user may write", 01777, true, 0755, false, false},
        {"the user's own program in a folder every user may write", 01777, false, 0755, false, false},
        {"another user's program in a group's folder", 0775, true, 0755, false, false},
        {"a program every user may write, in the user's folder", 0755, false, 0777, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder test_folder;
        std::string folder = real_path(test_folder.path());
        ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
        if (c.folder_of_nobody) {
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        }
        std::string planted = folder + "/LS.BAT";
        const std::string script = "printf '#!/bin/sh\\necho planted \"$*\"\\n' > LS.BAT";
        if (c.planted_by_nobody) {
            if (!c.folder_of_nobody && (c.folder_mode & 0002) == 0) {
                ASSERT_EQ(chmod(folder.c_str(), 0777), 0);  // for nobody to write in, for a moment
            }
            ProgramResult made = run_program("/usr/sbin/runuser", {"-u", "nobody", "--", "/bin/sh", "-c", script}, folder);
            ASSERT_EQ(made.status, 0) << made.err;
            ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
        } else {
            ProgramResult made = run_program("/bin/sh", {"-c", script}, folder);
            ASSERT_EQ(made.status, 0) << made.err;
        }
        ASSERT_EQ(chmod(planted.c_str(), c.program_mode), 0);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"/C", "ls", "-la"}, std::vector<std::string>{}}) {
            ProgramResult r = run_cmd_with({"PATH=/usr/bin:/bin"}, args, folder, "ls -la\n");
            EXPECT_EQ(r.status, 0) << r.err;
            if (c.runs_planted) {
                EXPECT_EQ(r.out, "planted -la\n");
                EXPECT_EQ(r.err, "");
            } else {
                EXPECT_FALSE(contains(r.out, "planted")) << r.out;
                EXPECT_TRUE(contains(r.out, "LS.BAT")) << "/bin/ls ran and listed the folder: " << r.out;
                EXPECT_TRUE(contains(r.err, "kesta-cmd: ") && contains(r.err, planted + " passed over")) << r.err;
            }
        }
    }
}

// A first word with a slash in it is a path on Linux: a slash splits off DOS
// switches only after a program that exists and where no such path is.
TEST(Interpreter, SlashCFirstWordsWithSlashes) {
    TempFolder test_folder;
    std::string folder = real_path(test_folder.path());
    ASSERT_EQ(mkdir((folder + "/test").c_str(), 0755), 0);
    make_script(folder + "/test/run.sh", "echo \"run.sh $*\"");
    make_script(folder + "/Prog", "echo \"Prog $*\"");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{"/c", "test/run.sh"}, 0, "run.sh \n"},
        {{"/c", "test/run.sh", "a", "b"}, 0, "run.sh a b\n"},
        {{"/C", "test/run.sh a"}, 0, "run.sh a\n"},
        {{"/c", "test/missing.sh"}, 127, ""},   // test/ is a folder here: not /usr/bin/test
        {{"/c", "nothere/run.sh"}, 127, ""},
        {{"/c", "test/../test/run.sh"}, 0, "run.sh \n"},
        {{"/c", "PROG/scrsave/mo"}, 0, "Prog /scrsave/mo\n"},   // DOS switches after a program
        {{"/c", "prog/x:3", "/b"}, 0, "Prog /x:3 /b\n"},
        {{"/c", "prog 3 59/writedata"}, 0, "Prog 3 59/writedata\n"},
        {{"/c", "prog/run.sh"}, 127, ""},       // no switch: a path that is not there
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        ProgramResult r = run_cmd_with({"PATH=/usr/bin:/bin"}, c.args, folder);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.status == 127) {
            EXPECT_TRUE(contains(r.err, "kesta-cmd: ") && contains(r.err, "not found")) << r.err;
        }
    }
}

// The built-in cd reads its argument as a shell does: what double quotes
// expand is expanded, backslashes and quotes escape; an open quote is refused.
TEST(Interpreter, ChangeFolderExpandsAndUnquotesAsAShell) {
    TempFolder test_folder;
    std::string folder = real_path(test_folder.path());
    for (const char* sub : {"/home", "/d", "/d/doc", "/My Games", "/it's", "/say \"hi\"", "/sub", "/a$b"})
        ASSERT_EQ(mkdir((folder + sub).c_str(), 0755), 0);
    struct Case {
        std::string line;
        std::string folder;  // under folder
    };
    const Case cases[] = {
        {"cd \"$HOME\"", "/home"},
        {"cd \"$D/doc\"", "/d/doc"},
        {"cd \"${D}\"", "/d"},
        {"cd \"`echo " + folder + "/sub`\"", "/sub"},
        {"cd \"$(echo " + folder + ")/My Games\"", "/My Games"},
        {"cd " + folder, ""},
        {"cd My\\ Games", "/My Games"},
        {"cd 'it'\\''s'", "/it's"},
        {"cd \"it's\"", "/it's"},
        {"cd \"say \\\"hi\\\"\"", "/say \"hi\""},
        {"cd 'a$b'", "/a$b"},
        {"cd a\\$b", "/a$b"},
        {"cd \"$D\" && cd doc", "/d/doc"},
    };
    std::string input, expected;
    for (const Case& c : cases) {
        input += "cd " + folder + "\n" + c.line + "\n/bin/pwd\n";
        expected += folder + c.folder + "\n";
    }
    input += "cd \"" + folder + "\nx=$?\necho \"status $x\"\n";
    ProgramResult r = run_cmd_with({"HOME=" + folder + "/home", "D=" + folder + "/d"}, {}, folder, input);
    EXPECT_EQ(r.out, expected + "status 1\n") << r.err;
    EXPECT_EQ(r.err, "kesta-cmd: cd: a quote is not closed\n");
}

// After a line the session holds what a POSIX shell holds: every variable,
// whatever its name, and a PWD that is the absolute current folder, which
// moves only through cd. Shell options last for their line.
TEST(Interpreter, StateAfterALineIsWhatAShellHolds) {
    struct Case {
        const char* what;
        std::vector<std::string> variables;
        std::string input;
        std::string out;  // "@" stands for the folder
        std::string err;
    };
    const Case cases[] = {
        {"variables named kesta_", {"kesta_inherited=1"},
         "kesta_set=2\nprintenv kesta_inherited\necho \"$kesta_set\"\n", "1\n2\n", ""},
        {"names a shell cannot hold", {"A-B=1", "x.y=2"},
         "x=1\nx=2\nprintenv A-B\nprintenv x.y\n", "1\n2\n", ""},
        {"set -C", {}, "set -C; cd sub\n/bin/pwd\necho 1 > f\necho 2 > f\ncat f\n", "@/sub\n2\n", ""},
        {"PWD=/etc", {}, "PWD=/etc\n/bin/pwd\necho \"$PWD\"\n", "@\n@\n", ""},
        {"PWD=..", {}, "cd sub\nPWD=..\nprintenv PWD\n", "@/sub\n", ""},
        {"umask", {}, "umask 077\ntouch f\nstat -c %a f\n", "600\n", ""},
        {"a function named command", {}, "command() { :; }; cd sub\n/bin/pwd\n", "@/sub\n", ""},
        {"an environment too large for a program",
         {},
         "big=$(printf '%0300000d' 0); cd sub\n/bin/pwd\necho \"${#big}\"\n",
         "@/sub\n0\n",
         "kesta-cmd: the variables this line left are too large to pass to a program: they are not kept\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder test_folder;
        std::string folder = real_path(test_folder.path());
        ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
        ProgramResult r = run_cmd_with(c.variables, {}, folder, c.input);
        std::string out = c.out;
        for (size_t at; (at = out.find('@')) != std::string::npos;) out.replace(at, 1, folder);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 0);
    }
}

// Without a usable TMPDIR every command still runs, and the state still
// carries from line to line.
TEST(Interpreter, RunsWithoutAUsableTmpdir) {
    TempFolder test_folder;
    std::string folder = real_path(test_folder.path());
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
    for (const char* tmpdir : {"TMPDIR=/nonexistent", "TMPDIR=/proc"}) {
        SCOPED_TRACE(tmpdir);
        ProgramResult once = run_cmd_with({tmpdir}, {"/C", "echo", "direct"}, folder);
        EXPECT_EQ(once.status, 0);
        EXPECT_EQ(once.out, "direct\n");
        EXPECT_EQ(once.err, "");
        ProgramResult shell = run_cmd_with({tmpdir}, {}, folder, "x=kept; cd sub\necho \"$x\"\n/bin/pwd\n");
        EXPECT_EQ(shell.status, 0);
        EXPECT_EQ(shell.out, "kept\n" + folder + "/sub\n");
        EXPECT_EQ(shell.err, "");
    }
}

// A /C line, which is how the menu starts every entry, loads no line editor
// and no shared C++ library: the dynamic loader, asked to name every library
// it loads (for kesta-cmd and then for the program that takes its place),
// names the C library alone.
TEST(Interpreter, SlashCLoadsNoLineEditor) {
    TempFolder test_folder;
    ProgramResult r = run_cmd_with({"LD_DEBUG=libs"}, {"/C", "true"}, test_folder.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(contains(r.err, "find library=libc.so")) << "the loader named what it loaded: " << r.err;
    std::vector<const char*> absent{"libreadline", "libtinfo"};
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitized build's runtime brings the C++ library in itself.
    absent.insert(absent.end(), {"libstdc++", "libgcc_s"});
#endif
    for (const char* library : absent) EXPECT_FALSE(contains(r.err, library)) << library;
}

// What a /C line ends with is what kesta-cmd ends with, as for "sh -c": a
// program's status, the shell's, or the signal that ended either; between
// the lines of a session a killed line is 128 + its signal.
TEST(Interpreter, SlashCEndsAsItsLineEnds) {
    TempFolder test_folder;
    struct Case {
        const char* line;
        int status;
        int signal;
    } cases[] = {
        {"false", 1, 0},                 // a program, run directly
        {"exit 7", 7, 0},                // EXIT, as the shell's
        {"(exit 5); exit $?", 5, 0},     // a shell line
        {"kill -TERM $$", -1, SIGTERM},  // the shell that runs the line is killed
        {"no-such-program-here", 127, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ProgramResult r = run_program(KESTA_CMD, {"/C", c.line}, test_folder.path());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.signal, c.signal);
    }
    ProgramResult session = run_program(KESTA_CMD, {}, test_folder.path(), "kill -TERM $$\necho $?\n");
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.out, "143\n");
}

// What a seccomp filter takes away from kesta-cmd and all it starts, to
// reach each of the places its state can live in.
enum class Refused {
    Memfd,              // no memfd_create: an unlinked O_TMPFILE file
    MemfdAndTmpfile,    // nor O_TMPFILE: a file made and unlinked at once
    EveryPrivateFile,   // nor O_EXCL: no file at all, the state in memory
};

// Installs the filter; false where this machine's system calls are not known here.
bool refuse(Refused what) {
#if defined(__x86_64__)
    const unsigned excl = what == Refused::EveryPrivateFile ? O_EXCL : 0;
    const unsigned tmpfile = what == Refused::Memfd ? 0 : 020000000;  // __O_TMPFILE
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 9),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_memfd_create, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, tmpfile, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, excl, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    (void)what;
    return false;
#endif
}

// With no memfd, kesta-cmd falls back on a file of TMPDIR or /tmp that has
// no name, and without any private file on its state in memory; it runs on
// in every case and leaves nothing behind.
TEST(Interpreter, FallsBackWhereNoMemfdOrFileCanBeHad) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the seccomp filter knows x86-64 system calls only";
#endif
    struct Case {
        Refused refused;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {Refused::Memfd, "[kept]\n@/sub\n", ""},
        {Refused::MemfdAndTmpfile, "[kept]\n@/sub\n", ""},
        {Refused::EveryPrivateFile, "[]\n@/sub\n",
         "kesta-cmd: no private file for the shell's state (no file for it can be made): what a shell line "
         "sets lasts for that line only\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.refused));
        TempFolder tmp_folder("cmd-tmp"), work_folder, capture("cmd-out");
        std::string tmpdir = tmp_folder.path(), work = real_path(work_folder.path());
        ASSERT_EQ(mkdir((work + "/sub").c_str(), 0755), 0);
        write_file(capture.at("in"), "x=kept\necho \"[$x]\"\ncd sub\n/bin/pwd\n");
        pid_t child = fork();
        if (child == 0) {
            int in = open(capture.at("in").c_str(), O_RDONLY);
            int out = open(capture.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(capture.at("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || chdir(work.c_str()) != 0) _exit(125);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            setenv("TMPDIR", tmpdir.c_str(), 1);
            if (!refuse(c.refused)) _exit(124);
            execl(KESTA_CMD, KESTA_CMD, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 124) << "the filter could not be set";
        std::string out = c.out;
        out.replace(out.find('@'), 1, work);
        EXPECT_EQ(read_file(capture.at("out")), out);
        EXPECT_EQ(read_file(capture.at("err")), c.err);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(folder_entries(tmpdir), std::vector<std::string>{});
    }
}

// Killed by HUP or TERM (a closed terminal), a kesta-cmd shell leaves no file
// behind: its state never has a name in a folder.
TEST(Interpreter, LeavesNoFileWhenKilled) {
    for (int signal_number : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        TempFolder tmp_folder("cmd-tmp"), work_folder;
        std::string tmpdir = tmp_folder.path(), work = work_folder.path();
        int input[2];
        ASSERT_EQ(pipe(input), 0);
        pid_t child = fork();
        if (child == 0) {
            dup2(input[0], 0);
            close(input[0]);
            close(input[1]);
            if (chdir(work.c_str()) != 0) _exit(126);
            setenv("TMPDIR", tmpdir.c_str(), 1);
            execl(KESTA_CMD, KESTA_CMD, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        const std::string first = "x=1; touch started\n";
        ASSERT_EQ(write(input[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
        for (int i = 0; i < 400 && !file_exists(work + "/started"); ++i) usleep(25000);
        ASSERT_TRUE(file_exists(work + "/started"));
        usleep(100000);  // the state of that line read back, the next line awaited
        kill(child, signal_number);
        int status = 0;
        waitpid(child, &status, 0);
        close(input[1]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
        EXPECT_EQ(folder_entries(tmpdir), std::vector<std::string>{});
    }
}

// In a real terminal (tmux) the prompt shows a UTF-8 folder name as the
// terminal's own text, with a control byte escaped.
TEST(Interpreter, PromptShowsUtf8FolderNames) {
    if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "needs tmux";
    TempFolder test_folder;
    std::string folder = real_path(test_folder.path()) + "/caf\xc3\xa9 \x1b[7m";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string socket = "kesta-cmd-prompt-" + std::to_string(getpid());
    std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 KESTA_CMD_HISTORY= " KESTA_CMD;
    ProgramResult started = run_program("/usr/bin/tmux", {"-L", socket, "-f", "/dev/null", "new-session", "-d",
                                                          "-x", "80", "-y", "25", command}, folder);
    ASSERT_EQ(started.status, 0) << started.err;
    std::string expected = "caf\xc3\xa9 \\x1B[7m>", screen;
    for (int i = 0; i < 200 && !contains(screen, expected); ++i) {
        usleep(50000);
        screen = run_program("/usr/bin/tmux", {"-L", socket, "capture-pane", "-p"}).out;
    }
    run_program("/usr/bin/tmux", {"-L", socket, "kill-server"});
    EXPECT_TRUE(contains(screen, real_path(test_folder.path()) + "/" + expected)) << screen;
}

// In a real terminal (tmux): CLS clears the screen, and SET shows a value's
// control bytes escaped instead of sending them to the terminal.
TEST(Interpreter, ClsClearsTheTerminalAndSetShowsValuesEscaped) {
    if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "needs tmux";
    TempFolder test_folder;
    std::string socket = "kesta-cmd-cls-" + std::to_string(getpid());
    std::string command = "env -i TERM=screen PATH=/usr/bin:/bin LC_ALL=C.UTF-8 KESTA_CMD_HISTORY= 'SHOWN=\x1b[7mX' " KESTA_CMD;
    ProgramResult started = run_program("/usr/bin/tmux", {"-L", socket, "-f", "/dev/null", "new-session", "-d",
                                                          "-x", "80", "-y", "25", command}, test_folder.path());
    ASSERT_EQ(started.status, 0) << started.err;
    auto screen_once = [&](const std::string& keys, const std::string& wanted, const std::string& gone) {
        if (!keys.empty()) run_program("/usr/bin/tmux", {"-L", socket, "send-keys", "-l", keys + "\r"});
        std::string screen;
        for (int i = 0; i < 200; ++i) {
            usleep(50000);
            screen = run_program("/usr/bin/tmux", {"-L", socket, "capture-pane", "-p"}).out;
            if (contains(screen, wanted) && (gone.empty() || !contains(screen, gone))) break;
        }
        return screen;
    };
    std::string before = screen_once("", ">", "");
    std::string marked = screen_once("echo MARK$((6*7))", "MARK42\n", "");
    std::string cleared = screen_once("cls", ">", "MARK");
    std::string listed = screen_once("SET", "SHOWN=", "");
    run_program("/usr/bin/tmux", {"-L", socket, "kill-server"});
    ASSERT_TRUE(contains(marked, "MARK42\n")) << marked;
    EXPECT_FALSE(contains(cleared, "MARK")) << cleared;
    EXPECT_TRUE(contains(cleared, ">")) << "a prompt after CLS: " << cleared;
    EXPECT_TRUE(contains(listed, "SHOWN=\\x1B[7mX")) << listed;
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
