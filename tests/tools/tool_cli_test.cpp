// The programs' command lines as a Linux user meets them: --help, --version,
// exit statuses, colours, and the messages that help along a design.
#include <unistd.h>

#include <gtest/gtest.h>

#include "run_program.h"
#include "tools/vx/screen_source.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

ProgramResult sh(const std::string& folder, const std::string& script) {
    return run_program("/bin/sh", {"-c", script}, folder);
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ToolCommandLines, HelpVersionAndExitStatuses) {
    for (const char* program : {KESTA_VX, KESTA_PAGE, KESTA_HOME, KESTA_CMD, KESTA_MENU, KESTA_TALVERN}) {
        ProgramResult help = run_program(program, {"--help"});
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_TRUE(contains(help.out, "usage: ")) << program << help.out;
        EXPECT_TRUE(ends_with(help.out, "\n\nReport bugs to <" KESTA_BUG_ADDRESS ">.\n")) << program << help.out;
        EXPECT_EQ(help.err, "") << program;
        ProgramResult version = run_program(program, {"--version"});
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_TRUE(contains(version.out, "(Menu Kesta) " KESTA_VERSION "\n")) << version.out;
    }
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {KESTA_VX, {}, 2, "kesta-vx: no command"},
        {KESTA_VX, {"paint", "x"}, 2, "kesta-vx: unknown command paint"},
        {KESTA_VX, {"show", "--colour=sometimes", "x"}, 2, "kesta-vx: --colour takes always"},
        {KESTA_VX, {"decode", "missing.vx"}, 1, "kesta-vx: missing.vx: No such file or directory"},
        {KESTA_PAGE, {"write", "x"}, 2, "kesta-page: write needs -o FILE"},
        {KESTA_PAGE, {"--bogus"}, 2, "kesta-page: unrecognized option '--bogus'"},
        {KESTA_PAGE, {"read", "missing"}, 1, "kesta-page: missing: No such file or directory"},
        {KESTA_CMD, {"--bogus"}, 2, "kesta-cmd: unknown option --bogus"},
        {KESTA_TALVERN, {"--bogus"}, 2, "talvern: unknown option --bogus"},
        {KESTA_TALVERN, {"1000", "60/writedata"}, 2, "talvern: the page number is not 1 to 999"},
        {KESTA_TALVERN, {"/message"}, 1, "talvern: needs a terminal on standard input and output"},
    };
    TempFolder test_folder;
    std::string folder = test_folder.path();
    for (const Case& c : cases) {
        ProgramResult r = run_program(c.program, c.args, folder);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.err.compare(0, strlen(c.message), c.message), 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Every way of giving the output file writes the same file, the option
// before, between or after the operands; "--" lets a file's name start with "-".
TEST(ToolCommandLines, EveryFormOfOutputWritesTheSameFile) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(run_program(KESTA_VX, {"new", "-o", "design.vxs"}, folder).status, 0);
    ASSERT_EQ(run_program(KESTA_VX, {"encode", "design.vxs", "-o", "-x.vx"}, folder).status, 0);
    write_file(folder + "/p.page", "page = 2\n[a]\ntitle = t\ndirectory = .\ncommand = c\n");
    struct Tool {
        const char* program;
        std::vector<std::string> before, after;  // the words around the output option
        const char* reference;                   // a file the output must equal, or null
    };
    const Tool tools[] = {
        {KESTA_VX, {"decode"}, {"--", "-x.vx"}, nullptr},
        {KESTA_VX, {"encode"}, {"design.vxs"}, "-x.vx"},
        {KESTA_VX, {"new", "--force"}, {}, "design.vxs"},
        {KESTA_PAGE, {"write", "p.page"}, {"--force"}, nullptr},
    };
    for (const Tool& tool : tools) {
        std::string first;
        int n = 0;
        for (const std::vector<std::string>& form : std::vector<std::vector<std::string>>{
                 {"-o", "OUT"}, {"-oOUT"}, {"--output=OUT"}, {"--output", "OUT"}, {"--out=OUT"}}) {
            std::string name = "out" + std::to_string(++n);
            std::vector<std::string> args = tool.before;
            for (const std::string& word : form) {
                size_t at = word.find("OUT");
                args.push_back(at == std::string::npos ? word : word.substr(0, at) + name);
            }
            args.insert(args.end(), tool.after.begin(), tool.after.end());
            ProgramResult r = run_program(tool.program, args, folder);
            EXPECT_EQ(r.status, 0) << args[0] << " " << form[0] << ": " << r.err;
            std::string written = read_file(folder + "/" + name);
            EXPECT_FALSE(written.empty()) << args[0] << " " << form[0];
            if (first.empty()) first = written;
            EXPECT_EQ(written, first) << args[0] << " " << form[0];
            if (tool.reference != nullptr) {
                EXPECT_EQ(written, read_file(folder + "/" + tool.reference)) << form[0];
            }
            unlink((folder + "/" + name).c_str());  // so that the next tool cannot pass on this file
        }
    }
}

// A refused option is named once, as glibc names it, with status 2 and a
// pointer to --help; glibc's own message stays quiet.
TEST(ToolCommandLines, RefusedOptionsAreNamed) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {KESTA_VX, {"show", "x", "--bogus"}, "unrecognized option '--bogus'"},
        {KESTA_VX, {"-z", "show", "x"}, "invalid option -- 'z'"},
        {KESTA_VX, {"encode", "x", "-o"}, "option requires an argument -- 'o'"},
        {KESTA_VX, {"encode", "x", "--output"}, "option '--output' requires an argument"},
        {KESTA_VX, {"export", "x", "-o", "x.png", "--page"}, "option '--page' requires an argument"},
        {KESTA_VX, {"new", "--f"}, "option '--f' is ambiguous"},
        {KESTA_VX, {"new", "--force=yes"}, "option '--force' doesn't allow an argument"},
        {KESTA_VX, {"new", "-o", "a", "-ob"}, "-o given twice"},
        {KESTA_VX, {"encode", "x", "--output="}, "-o needs a file name"},
        {KESTA_PAGE, {"--bogus=1", "read", "x"}, "unrecognized option '--bogus=1'"},
        {KESTA_PAGE, {"read", "-x", "p"}, "invalid option -- 'x'"},
        {KESTA_PAGE, {"set", "h", "1", "a", "--title"}, "option '--title' requires an argument"},
        {KESTA_PAGE, {"write", "p", "-o"}, "option requires an argument -- 'o'"},
        {KESTA_HOME, {"new", "h", "--bogus"}, "unrecognized option '--bogus'"},
        {KESTA_HOME, {"new", "-fz", "h"}, "invalid option -- 'z'"},
        {KESTA_HOME, {"new", "h", "--force=yes"}, "option '--force' doesn't allow an argument"},
    };
    TempFolder test_folder;
    for (const Case& c : cases) {
        ProgramResult r = run_program(c.program, c.args, test_folder.path());
        std::string name = c.program;
        name = name.substr(name.rfind('/') + 1);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, name + ": " + c.message + " (" + name + " --help shows the usage)\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(folder_entries(test_folder.path()).empty()) << "a refused command line writes nothing";
}

// The menu answers --help and --version only when given alone; anything else
// is its own command line as before.
TEST(ToolCommandLines, TheMenuTakesHelpOnlyAlone) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult r = run_program(KESTA_MENU, {"/mo", "--help"}, folder);
    EXPECT_FALSE(contains(r.out, "usage: "));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kesta: needs a terminal on standard input and output\n") << "the menu itself ran";
}

struct Design {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    Design() {
        EXPECT_EQ(run_program(KESTA_VX, {"new", "-o", "new.vxs"}, folder).status, 0);
        ProgramResult r = run_program(KESTA_VX, {"encode", "new.vxs", "-o", "Screen.VX"}, folder);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.err, "of the 548 bytes used")) << r.err;
    }
};

TEST(VxShow, ColoursOnlyWhenWanted) {
    Design d;
    const std::string vx = KESTA_VX;
    struct Case {
        std::string script;
        bool colour;
    };
    const Case cases[] = {
        {vx + " show Screen.VX", false},                         // a file, not a terminal
        {vx + " show Screen.VX | cat", false},                   // a pipe
        {vx + " show --colour=always Screen.VX | cat", true},
        {"NO_COLOR=1 " + vx + " show --color=always Screen.VX", true},  // asked for
        {vx + " show --colour=never Screen.VX", false},
    };
    for (const Case& c : cases) {
        ProgramResult r = sh(d.folder, c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(contains(r.out, "\x1b["), c.colour) << c.script;
        EXPECT_TRUE(contains(r.out, "\xE2\x95\x94\xE2\x95\x90") || contains(r.out, "+-")) << c.script;
    }
    // On a terminal: colours, unless NO_COLOR says otherwise or TERM is dumb.
    ProgramResult tty = run_on_terminal("/bin/sh", {"-c", vx + " show Screen.VX"}, d.folder, "");
    EXPECT_TRUE(contains(tty.out, "\x1b[0;97;44m")) << "white on blue";
    ProgramResult no = run_on_terminal("/bin/sh", {"-c", "NO_COLOR=1 " + vx + " show Screen.VX"}, d.folder, "");
    EXPECT_FALSE(contains(no.out, "\x1b["));
    ProgramResult dumb = run_on_terminal("/bin/sh", {"-c", "TERM=dumb " + vx + " show Screen.VX"}, d.folder, "");
    EXPECT_FALSE(contains(dumb.out, "\x1b["));
    // LANG=C: ASCII stand-ins, no UTF-8.
    ProgramResult ascii = sh(d.folder, "LC_ALL=C LANG=C " + vx + " show Screen.VX");
    EXPECT_TRUE(contains(ascii.out, "+------")) << ascii.out;
    for (char c : ascii.out) EXPECT_GE(static_cast<unsigned char>(c), 0u);
    for (char c : ascii.out) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
}

TEST(VxShow, AreasShowWhatTheMenuPaintsOver) {
    Design d;
    ProgramResult r = sh(d.folder, "LC_ALL=C.UTF-8 " + std::string(KESTA_VX) + " show --areas --colour=always Screen.VX");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    for (size_t at = 0; at < r.out.size();) {
        size_t end = r.out.find('\n', at);
        lines.push_back(r.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GT(lines.size(), 25u);
    EXPECT_TRUE(contains(lines[3], "\x1b[0;93;40mTitle a")) << "row 4: yellow on black";
    EXPECT_TRUE(contains(lines[15], "Title q"));
    EXPECT_TRUE(contains(lines[17], "Title h"));
    EXPECT_FALSE(contains(lines[18], "Title")) << "row 19 holds no title";
    EXPECT_TRUE(contains(lines[21], "Title j"));
    EXPECT_TRUE(contains(lines[22], "12:34:56 PM")) << "the clock, row 23, as the menu writes it";
    EXPECT_TRUE(contains(lines[22], "01-31-2025"));
    EXPECT_TRUE(contains(lines[24], "\x1b[0;96;40mC:\\HOME"));
    EXPECT_TRUE(contains(lines[18], ";4m")) << "row 19: the buttons underlined";
    EXPECT_TRUE(contains(r.out, "row 21, columns 62-79: page"));
    EXPECT_TRUE(contains(r.out, "columns 9-38"));
}

TEST(VxSource, NewDesignsFillLinesAndHelpfulMessages) {
    Design d;
    std::string source = read_file(d.folder + "/new.vxs");
    EXPECT_TRUE(contains(source, "\nforeground = F\nbackground = 1\n"));
    ProgramResult dec = run_program(KESTA_VX, {"decode", "Screen.VX"}, d.folder);
    DesignedScreen screen;
    SourceError error;
    ASSERT_TRUE(parse_screen_source(dec.out, screen, error)) << error.reason;
    EXPECT_EQ(screen.attributes[0], 0x1F);
    EXPECT_EQ(screen.attributes[1999], 0x1F);
    EXPECT_EQ(screen.characters[0], 0xC9) << "the frame's corner";
    EXPECT_EQ(screen.characters[3 * 80 + 8], 0xB0) << "a title's area marked";

    // One layer of characters and two short lines, after a byte-order mark.
    std::string one_colour = "\xEF\xBB\xBF" "characters = \xE2\x96\x91\nforeground = e\nbackground = 4\n";
    ASSERT_TRUE(parse_screen_source(one_colour, screen, error)) << error.reason;
    EXPECT_EQ(screen.characters[1234], 0xB0);
    EXPECT_EQ(screen.attributes[1234], 0x4E);
    const std::pair<std::string, std::string> refusals[] = {
        {"foreground = G\n", "s:1:14: a foreground fill is one hex digit, 0 to F"},
        {"background =  \t7x\n", "s:1:16: a background fill is one hex digit, 0 to F"},
        {"characters = ab\n", "s:1:14: a characters fill is one glyph"},
        {" characters = \xE2\x96\x91\xE2\x82\xAC\n", "s:1:18: U+20AC has no code page 437 glyph"},
        {"foreground = 1\nforeground = 2\n", "s:2: a second foreground layer"},
        {"foreground = 1\n\n  paint = 1\n", "s:3:3: expected \"characters\", \"foreground\" or \"background\","
                                            " alone or with \"= value\" for a uniform layer"},
        {"characters\n|x|\n", "s:2:3: the row has 1 cells, not 80"},
    };
    for (const auto& r : refusals) {
        EXPECT_FALSE(parse_screen_source(r.first, screen, error));
        EXPECT_EQ(source_message("s", error), r.second);
    }

    // show previews a source as it previews the file it encodes to, and
    // names the line and column of a source it cannot read, as editors take
    // them; bytes after the 548th noted.
    ProgramResult of_source = run_program(KESTA_VX, {"show", "--colour=always", "new.vxs"}, d.folder);
    ProgramResult of_file = run_program(KESTA_VX, {"show", "--colour=always", "Screen.VX"}, d.folder);
    EXPECT_EQ(of_source.status, 0) << of_source.err;
    EXPECT_EQ(of_source.out, of_file.out);
    EXPECT_GT(of_source.out.size(), 2000u);
    write_file(d.folder + "/bad.vxs", "characters\n|x|\n");
    ProgramResult bad = run_program(KESTA_VX, {"show", "bad.vxs"}, d.folder);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "kesta-vx: bad.vxs:2:3: the row has 1 cells, not 80\n");
    EXPECT_EQ(bad.out, "");
    ProgramResult piped = run_program(KESTA_VX, {"encode", "-", "-o", "out.vx"}, d.folder, "characters\n|x|\n");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "kesta-vx: <stdin>:2:3: the row has 1 cells, not 80\n");
    write_file(d.folder + "/long.vx", read_file(d.folder + "/Screen.VX") + "tail");
    ProgramResult tail = run_program(KESTA_VX, {"decode", "long.vx"}, d.folder);
    EXPECT_EQ(tail.status, 0);
    EXPECT_TRUE(contains(tail.err, "kesta-vx: note: long.vx holds 4 bytes after the 548th")) << tail.err;
}

TEST(PageWrite, WarningsAndNotes) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(mkdir((folder + "/GAMES").c_str(), 0755), 0);
    write_file(folder + "/p.page",
               "\xEF\xBB\xBFpage = 1\n"
               "[a]\ntitle = here\ndirectory = GAMES\ncommand = c\n"       // relative: the home's folder
               "[b]\ntitle = lost\ndirectory = NOWHERE\ncommand = c\n"
               "[c]\ntitle = root\ndirectory = C:\\\ncommand = c\n"
               "[d]\ntitle = drive\ndirectory = Q:\\GAMES\ncommand = c\n");
    ProgramResult plain = sh(folder, "unset KESTA_DRIVES; " + std::string(KESTA_PAGE) + " write p.page -o 5");
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(contains(plain.err, "kesta-page: warning: p.page says page = 1, but 5 is the file of page 5"))
        << plain.err;
    // A warning about an entry's directory names its line in the source.
    EXPECT_TRUE(contains(plain.err, "kesta-page: p.page:8: warning: entry b: directory \"NOWHERE\" is no folder "
                                    "here; the entry would do nothing (5)\n"))
        << plain.err;
    EXPECT_FALSE(contains(plain.err, "entry a"));
    EXPECT_FALSE(contains(plain.err, "entry c"));
    EXPECT_FALSE(contains(plain.err, "entry d")) << "an unknown drive is the user's business without KESTA_DRIVES";
    ProgramResult drives = sh(folder, "KESTA_DRIVES='D=/tmp' " + std::string(KESTA_PAGE) + " write p.page -o 1");
    EXPECT_EQ(drives.status, 0);
    EXPECT_TRUE(contains(drives.err, "p.page:16: warning: entry d: directory \"Q:\\GAMES\" names a drive that KESTA_DRIVES does not set up"))
        << drives.err;
    EXPECT_FALSE(contains(drives.err, "says page"));
    write_file(folder + "/h.menu", "page = 3\n\n[a]\ntitle = t\n  directory = NOWHERE\ncommand = c\n");
    ProgramResult built = run_program(KESTA_PAGE, {"build", "h.menu", "-o", "."}, folder);
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_TRUE(contains(built.err, "kesta-page: h.menu:5: warning: entry a: directory \"NOWHERE\" is no folder here; "
                                    "the entry would do nothing (./3)\n"))
        << built.err;

    write_file(folder + "/long", read_file(folder + "/1") + "xyz");
    ProgramResult tail = run_program(KESTA_PAGE, {"read", "long"}, folder);
    EXPECT_EQ(tail.status, 0);
    EXPECT_EQ(tail.err, "kesta-page: note: long holds 3 bytes after the 1530th, which the menu never reads\n");
}

TEST(DemoHome, ManHoldsEveryManualPage) {
    std::vector<std::string> pages = folder_entries(KESTA_ROOT "/man");
    ASSERT_GE(pages.size(), 6u);
    for (const std::string& page : pages)
        EXPECT_EQ(read_file(KESTA_DEMO_HOME "/MAN/" + page), read_file(KESTA_ROOT "/man/" + page)) << page;
}

}  // namespace
