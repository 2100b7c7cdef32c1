// kesta-home as a user runs it: the files of a new home, what it refuses, what
// --force replaces and keeps, and where TALVERN.exe leads.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "run_program.h"
#include "tools/page/page_source.h"
#include "tools/vx/screen_source.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> sorted_entries(const std::string& folder) {
    std::vector<std::string> names = folder_entries(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

std::string link_target(const std::string& path) {
    char text[PATH_MAX];
    ssize_t n = readlink(path.c_str(), text, sizeof text - 1);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : "";
}

ProgramResult new_home(const std::string& folder, bool force = false) {
    std::vector<std::string> args = {"new"};
    if (force) args.push_back("--force");
    args.push_back(folder);
    return run_program(KESTA_HOME, args);
}

int cell(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }

std::string characters_at(const DesignedScreen& s, int row, int column, int length) {
    return std::string(reinterpret_cast<const char*>(s.characters + cell(row, column)),
                       static_cast<size_t>(length));
}

TEST(KestaHome, NewHomeHoldsEveryFileTheMenuAndTalvernRead) {
    TempFolder temp("home");
    const std::string home = temp.at("home");  // not there yet: made
    ProgramResult made = new_home(home);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_EQ(sorted_entries(home),
              (std::vector<std::string>{"1", "MESSAGES.TXT", "Screen.VX", "TALVERN.exe", "show"}));

    // The background: decoded with the menu's decoder, every cell the menu
    // paints is blank, each letter stands two cells left of its title field,
    // each button's label lies in its click region.
    std::string packed = read_file(home + "/Screen.VX");
    ASSERT_EQ(packed.size(), static_cast<size_t>(PackedScreenBytes));
    DesignedScreen screen;
    unpack_screen(reinterpret_cast<const uint8_t*>(packed.data()), screen);
    const std::string blank30(30, ' ');
    for (int k = 0; k < 17; ++k) {
        bool left = k < 10;
        int row = 2 * (left ? k + 1 : k - 9) + 2;
        int title = left ? 9 : 48;
        EXPECT_EQ(characters_at(screen, row, title, 30), blank30) << "title " << char('a' + k);
        EXPECT_EQ(characters_at(screen, row, title - 3, 3), std::string(1, char('a' + k)) + "  ")
            << "letter " << char('a' + k);
    }
    EXPECT_EQ(characters_at(screen, 23, 43, 11), std::string(11, ' ')) << "the clock";
    EXPECT_EQ(characters_at(screen, 23, 62, 10), std::string(10, ' ')) << "the date";
    EXPECT_EQ(characters_at(screen, 25, 1, 80), std::string(80, ' ')) << "the status line";
    EXPECT_TRUE(contains(characters_at(screen, 19, 41, 21), "s  DOS shell"));
    EXPECT_TRUE(contains(characters_at(screen, 19, 62, 18), "x  Exit"));
    EXPECT_TRUE(contains(characters_at(screen, 21, 41, 21), "!  Messages"));
    EXPECT_TRUE(contains(characters_at(screen, 21, 62, 18), "\x11  PAGE  \x10"));

    // Page 1: the menu's 1530 bytes, entries whose programs every Debian
    // system has, all run in the home (".") or at the root.
    std::string page_bytes = read_file(home + "/1");
    ASSERT_EQ(page_bytes.size(), static_cast<size_t>(PageFileBytes));
    PageContents page;
    memcpy(&page, page_bytes.data(), sizeof page);
    const char* const commands[] = {"ls -l | less", "show cal -3", "show df -h", "top", "sh"};
    for (int e = 0; e < PageEntries; ++e) {
        if (e >= 5) {
            EXPECT_TRUE(entry_is_empty(page.Entries[e])) << char('a' + e);
            continue;
        }
        EXPECT_NE(field_as_shown(page.Entries[e].title), "") << char('a' + e);
        EXPECT_EQ(field_as_shown(page.Entries[e].directory), ".") << char('a' + e);
        EXPECT_EQ(field_as_shown(page.Entries[e].command), commands[e]) << char('a' + e);
    }
    ProgramResult list = run_program(KESTA_PAGE, {"list", home});
    EXPECT_EQ(list.status, 0) << list.err;

    // The messages name every key of the menu; show is executable.
    std::string messages = read_file(home + "/MESSAGES.TXT");
    for (const char* key : {"  s   ", "  !   ", "  x   ", "F1", "F2", "F3", "F4", "a to q"})
        EXPECT_TRUE(contains(messages, key)) << key;
    EXPECT_EQ(access((home + "/show").c_str(), X_OK), 0);
    ProgramResult shown = run_program(home + "/show", {"echo", "shown"}, home, "\n");
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(contains(shown.out, "shown\n")) << shown.out;

    // TALVERN.exe is a link to the built talvern, and runs through it.
    EXPECT_EQ(link_target(home + "/TALVERN.exe"), real_path(KESTA_TALVERN));
    ProgramResult version = run_program(home + "/TALVERN.exe", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(contains(version.out, "talvern (Menu Kesta)")) << version.out;
    EXPECT_TRUE(contains(made.out, "TALVERN.exe (link to " + real_path(KESTA_TALVERN) + ")")) << made.out;
}

TEST(KestaHome, RefusesAFolderThatHoldsAHomeAndWritesNothing) {
    // Any of these names makes a folder a home; the menu and TALVERN find
    // Screen.VX and MESSAGES.TXT in any case.
    for (const char* name : {"Screen.VX", "SCREEN.VX", "1", "7", "999", "MESSAGES.TXT", "messages.txt",
                             "TALVERN.exe", "show"}) {
        TempFolder temp("home");
        write_file(temp.at(name), "keep");
        ProgramResult refused = new_home(temp.path());
        EXPECT_EQ(refused.status, 1) << name;
        EXPECT_TRUE(contains(refused.err, "already holds a home (" + std::string(name) + ")")) << refused.err;
        EXPECT_TRUE(contains(refused.err, "--force")) << refused.err;
        EXPECT_EQ(sorted_entries(temp.path()), std::vector<std::string>{name}) << name;
        EXPECT_EQ(read_file(temp.at(name)), "keep") << name;
    }
    // Names that are no page of the menu's and none of the home's are no home.
    TempFolder temp("home");
    for (const char* name : {"0", "07", "1000", "1.page", "notes"}) write_file(temp.at(name), "keep");
    ProgramResult made = new_home(temp.path());
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(read_file(temp.at("07")), "keep");
}

TEST(KestaHome, ForceReplacesTheHomesFilesAndKeepsTheRest) {
    TempFolder temp("home");
    const std::string home = temp.path();
    ASSERT_EQ(new_home(home).status, 0);
    write_file(home + "/1", std::string(PageFileBytes, 'x'));
    write_file(home + "/2", "page two");
    write_file(home + "/MESSAGES.TXT", "mine");
    write_file(home + "/notes", "notes");
    // An old TALVERN.exe that is a link to another program is replaced, never
    // written through.
    write_file(temp.at("other"), "other program");
    unlink((home + "/TALVERN.exe").c_str());
    ASSERT_EQ(symlink(temp.at("other").c_str(), (home + "/TALVERN.exe").c_str()), 0);
    std::string page1 = read_file(home + "/1");

    ProgramResult refused = new_home(home);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(read_file(home + "/MESSAGES.TXT"), "mine");

    ProgramResult forced = new_home(home, true);
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(read_file(home + "/1"), page1);
    EXPECT_TRUE(contains(read_file(home + "/MESSAGES.TXT"), "Menu Kesta"));
    EXPECT_EQ(read_file(home + "/2"), "page two");
    EXPECT_EQ(read_file(home + "/notes"), "notes");
    EXPECT_EQ(read_file(temp.at("other")), "other program");
    EXPECT_EQ(link_target(home + "/TALVERN.exe"), real_path(KESTA_TALVERN));
    for (const std::string& name : sorted_entries(home)) EXPECT_FALSE(contains(name, ".tmp-")) << name;
}

TEST(KestaHome, CopiesTalvernWhereLinksCannotBeMade) {
    TempFolder temp("home");
    const std::string home = temp.at("home");
    // Preloaded after a sanitizer's runtime, which would otherwise refuse it.
    const char* asan = getenv("ASAN_OPTIONS");
    std::vector<std::string> env = {
        "LD_PRELOAD=" KESTA_NO_LINKS_PRELOAD,
        std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
            "verify_asan_link_order=0"};
    auto run = [&](bool force) {
        std::vector<std::string> args = env;
        args.insert(args.end(), {KESTA_HOME, "new"});
        if (force) args.push_back("--force");
        args.push_back(home);
        return run_program("/usr/bin/env", args);
    };
    ProgramResult made = run(false);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string copy = home + "/TALVERN.exe";
    struct stat st;
    ASSERT_EQ(lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(access(copy.c_str(), X_OK), 0);
    EXPECT_TRUE(read_file(copy) == read_file(KESTA_TALVERN)) << "TALVERN.exe is not talvern's bytes";
    EXPECT_TRUE(contains(made.out, "TALVERN.exe (copy of " + real_path(KESTA_TALVERN) + ")")) << made.out;

    // Over an old TALVERN.exe that is a link, the copy replaces the link and
    // leaves the file it led to alone.
    write_file(temp.at("other"), "other program");
    unlink(copy.c_str());
    ASSERT_EQ(::symlink(temp.at("other").c_str(), copy.c_str()), 0);
    ProgramResult forced = run(true);
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(read_file(temp.at("other")), "other program");
    ASSERT_EQ(lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_TRUE(read_file(copy) == read_file(KESTA_TALVERN));
}

TEST(KestaHome, FolderThatIsNoFolderOrCannotBeMade) {
    TempFolder temp("home");
    write_file(temp.at("file"), "a file");
    struct Case {
        std::string folder;
        const char* message;
    };
    const Case cases[] = {
        {temp.at("file"), "file: is not a folder; nothing written"},
        {temp.at("missing/home"), "missing/home: No such file or directory"},
        {temp.at("file/home"), "file/home: Not a directory"},
    };
    for (const Case& c : cases) {
        ProgramResult result = new_home(c.folder);
        EXPECT_EQ(result.status, 1) << c.folder;
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
    }
    EXPECT_EQ(read_file(temp.at("file")), "a file");
    EXPECT_EQ(sorted_entries(temp.path()), std::vector<std::string>{"file"});
}

TEST(KestaHome, FindsTalvernBesideItselfThenOnPath) {
    // A kesta-home installed by itself in bin/, with a talvern in path/.
    TempFolder temp("home");
    mkdir(temp.at("bin").c_str(), 0755);
    mkdir(temp.at("path").c_str(), 0755);
    const std::string tool = temp.at("bin/kesta-home");
    write_file(tool, read_file(KESTA_HOME));
    chmod(tool.c_str(), 0755);
    write_file(temp.at("path/talvern"), "#!/bin/sh\n");
    chmod(temp.at("path/talvern").c_str(), 0755);
    auto run = [&](const std::string& home, const std::string& path) {
        return run_program("/usr/bin/env", {"PATH=" + path, tool, "new", home});
    };

    ProgramResult none = run(temp.at("none"), temp.at("bin") + ":/nonexistent");
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_TRUE(contains(none.err, "no TALVERN.exe")) << none.err;
    EXPECT_FALSE(file_exists(temp.at("none/TALVERN.exe")));
    EXPECT_TRUE(file_exists(temp.at("none/Screen.VX")));

    ProgramResult on_path = run(temp.at("on_path"), "/nonexistent:" + temp.at("path"));
    EXPECT_EQ(on_path.status, 0) << on_path.err;
    EXPECT_EQ(link_target(temp.at("on_path/TALVERN.exe")), real_path(temp.at("path/talvern")));

    // Beside the program wins over PATH, as kesta's kesta-cmd does.
    write_file(temp.at("bin/talvern"), "#!/bin/sh\n");
    chmod(temp.at("bin/talvern").c_str(), 0755);
    ProgramResult beside = run(temp.at("beside"), temp.at("path"));
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(link_target(temp.at("beside/TALVERN.exe")), real_path(temp.at("bin/talvern")));
}

// The closing hint is a command line that starts the menu as written: the
// bare name when PATH finds the kesta beside kesta-home, else that kesta's
// path, quoted when the folder has a blank. The shell runs the hint's command
// (a stand-in kesta that says where it ran).
TEST(KestaHome, HintStartsTheMenuBesideItWithOrWithoutPath) {
    struct Case { const char* bin; bool on_path; } cases[] = {
        {"bin", false}, {"bin", true}, {"my bin", false},
    };
    for (const Case& c : cases) {
        TempFolder temp("hint");
        const std::string bin = temp.at(c.bin);
        mkdir(bin.c_str(), 0755);
        write_file(bin + "/kesta-home", read_file(KESTA_HOME));
        chmod((bin + "/kesta-home").c_str(), 0755);
        write_file(bin + "/kesta", "#!/bin/sh\necho \"menu in $PWD\"\n");
        chmod((bin + "/kesta").c_str(), 0755);
        const std::string path = c.on_path ? bin + ":/usr/bin:/bin" : "/usr/bin:/bin";
        ProgramResult made = run_program("/usr/bin/env", {"PATH=" + path, bin + "/kesta-home", "new", temp.at("home")});
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string prefix = "Start the menu there: ";
        size_t at = made.out.find(prefix);
        ASSERT_NE(at, std::string::npos) << made.out;
        std::string hint = made.out.substr(at + prefix.size());
        hint = hint.substr(0, hint.find('\n'));
        EXPECT_EQ(hint.find("&& kesta") != std::string::npos, c.on_path) << hint;
        ProgramResult ran = run_program("/usr/bin/env", {"PATH=" + path, "/bin/sh", "-c", hint});
        EXPECT_EQ(ran.status, 0) << c.bin << ": " << hint << "\n" << ran.err;
        EXPECT_EQ(ran.out, "menu in " + real_path(temp.at("home")) + "\n") << hint;
    }
}

TEST(KestaHome, CommandLine) {
    ProgramResult help = run_program(KESTA_HOME, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "usage: kesta-home new [--force] DIR"));
    ProgramResult version = run_program(KESTA_HOME, {"--version"});
    EXPECT_EQ(version.out, "kesta-home (Menu Kesta) " KESTA_VERSION "\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "kesta-home: no command"},
        {{"make", "x"}, "kesta-home: unknown command make"},
        {{"new"}, "kesta-home: new takes one folder"},
        {{"new", "a", "b"}, "kesta-home: new takes one folder"},
        {{"new", "--bogus", "a"}, "kesta-home: unrecognized option '--bogus'"},
        {{"new", ""}, "kesta-home: the folder's name is empty"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run_program(KESTA_HOME, c.args);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
    }
}

}  // namespace
