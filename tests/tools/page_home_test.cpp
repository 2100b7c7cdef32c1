// kesta-page's one source for a whole home: build, dump and set as a user runs
// them, on real home folders, with page files changed behind the tool's back.
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "codepage/cp437_text.h"
#include "run_program.h"
#include "tools/page/page_source.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string as_text(const uint8_t* bytes, size_t count) {
    return cp437_text_to_utf8(bytes, count, NulGlyph::Marked);
}

// Page files of folder by name, with their bytes.
std::vector<std::pair<std::string, std::string>> pages_of(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> pages;
    for (const std::string& name : folder_entries(folder))
        if (page_number_of_name(name) != 0) pages.push_back({name, read_file(folder + "/" + name)});
    std::sort(pages.begin(), pages.end());
    return pages;
}

ino_t inode_of(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Sets path's modification time seconds before now, as a source saved a
// while ago is.
void age(const std::string& path, int seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

ProgramResult page_tool(const std::vector<std::string>& args, const std::string& folder) {
    return run_program(KESTA_PAGE, args, folder);
}

// A home of several pages, made with the tool itself: page 1 holds every byte
// value in its fields, 2 comes from a page source, 500 has no entries, 999
// only its last entry.
struct Home {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    std::string home = folder + "/home";
    Home() {
        EXPECT_EQ(mkdir(home.c_str(), 0755), 0);
        uint8_t bytes[9 * EntryFieldBytes];
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(i);
        for (int e = 0; e < 3; ++e) {
            const uint8_t* entry = bytes + e * 3 * EntryFieldBytes;
            std::string letter(1, static_cast<char>('a' + e));
            ProgramResult r = page_tool({"set", "home", "1", letter, "--title", as_text(entry, 30), "--dir",
                                         as_text(entry + 30, 30), "--command", as_text(entry + 60, 30)},
                                        folder);
            EXPECT_EQ(r.status, 0) << r.err;
        }
        write_file(folder + "/two.page",
                   "page = 2\n[a]\ntitle = Editor\ndirectory = C:\\\ncommand = edit\n"
                   "[q]\ntitle =   last one  \ndirectory = D:GAMES\ncommand = x \xE2\x90\x80\n");
        write_file(folder + "/empty.page", "page = 500\n");
        for (const char* source : {"two.page", "empty.page"}) {
            ProgramResult r = page_tool({"write", source, "-o", "home"}, folder);
            EXPECT_EQ(r.status, 0) << r.err;
        }
        ProgramResult last = page_tool({"set", "home", "999", "q", "--title", "The end"}, folder);
        EXPECT_EQ(last.status, 0) << last.err;
    }
};

TEST(PageHome, DumpThenBuildGivesEveryPageBackByteForByte) {
    Home h;
    auto before = pages_of(h.home);
    ASSERT_EQ(before.size(), 4u);
    const uint8_t* page1 = reinterpret_cast<const uint8_t*>(before[0].second.data());
    for (int i = 0; i < 9 * EntryFieldBytes; ++i) ASSERT_EQ(page1[i], static_cast<uint8_t>(i)) << "set wrote byte " << i;
    EXPECT_EQ(before[2].first, "500");
    EXPECT_EQ(before[2].second, std::string(PageFileBytes, '\0'));

    ProgramResult dump = page_tool({"dump", "home", "-o", "home.menu"}, h.folder);
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    std::string menu = read_file(h.folder + "/home.menu");
    EXPECT_TRUE(contains(menu, "\npage = 500\n\npage = 999\n")) << "an empty page is named, with no entries";
    for (char c : menu) ASSERT_FALSE(c == '\r' || c == '\t' || c == '\x1b' || c == '\0') << "the text holds only glyphs";

    // Into a fresh folder: the same files, the same bytes.
    ASSERT_EQ(mkdir((h.folder + "/copy").c_str(), 0755), 0);
    ProgramResult build = page_tool({"build", "home.menu", "-o", "copy"}, h.folder);
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(pages_of(h.folder + "/copy"), before);
    ProgramResult again = page_tool({"dump", "copy"}, h.folder);
    EXPECT_EQ(again.out, menu) << "dump of the built home is the same text";

    // Back into the home itself: pages that hold these bytes are not written.
    ino_t inode = inode_of(h.home + "/2");
    build = page_tool({"build", "home.menu", "-o", "home"}, h.folder);
    EXPECT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(pages_of(h.home), before);
    EXPECT_EQ(inode_of(h.home + "/2"), inode);
}

TEST(PageHome, AnEditorsChangeSurvivesDumpAndBuild) {
    Home h;
    ASSERT_EQ(page_tool({"dump", "home", "-o", "home.menu"}, h.folder).status, 0);
    age(h.folder + "/home.menu", 60);
    // As TALVERN's page editor saves: the 1530 bytes written straight into the
    // file, the new title padded with zero bytes; and a page it made anew.
    std::string page2 = read_file(h.home + "/2");
    std::string title = std::string("Renamed") + std::string(23, '\0');
    page2.replace(2 * EntryBytes, EntryFieldBytes, title);
    write_file(h.home + "/2", page2);
    std::string page7(PageFileBytes, ' ');
    page7.replace(0, 9, "New page\xCD");
    write_file(h.home + "/7", page7);
    auto edited = pages_of(h.home);

    // The old source would lose the edit: build refuses and writes nothing.
    ProgramResult stale = page_tool({"build", "home.menu", "-o", "home"}, h.folder);
    EXPECT_EQ(stale.status, 1);
    EXPECT_TRUE(contains(stale.err, "home: page 2 changed after home.menu was saved; nothing written")) << stale.err;
    EXPECT_EQ(pages_of(h.home), edited);

    // Dumped anew, the edit is in the source and builds back exactly.
    ASSERT_EQ(page_tool({"dump", "home", "-o", "home.menu"}, h.folder).status, 0);
    EXPECT_TRUE(contains(read_file(h.folder + "/home.menu"), "title = Renamed\xE2\x90\x80"));
    ASSERT_EQ(mkdir((h.folder + "/copy").c_str(), 0755), 0);
    ProgramResult build = page_tool({"build", "home.menu", "-o", "copy"}, h.folder);
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(pages_of(h.folder + "/copy"), edited);
    build = page_tool({"build", "home.menu", "-o", "home"}, h.folder);
    EXPECT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(pages_of(h.home), edited);

    // --force writes an old source over the edit, when that is what is wanted.
    ASSERT_EQ(page_tool({"dump", "copy", "-o", "old.menu"}, h.folder).status, 0);
    write_file(h.home + "/2", page2.substr(0, 2 * EntryBytes) + std::string(EntryFieldBytes, 'Z') +
                                   page2.substr(2 * EntryBytes + EntryFieldBytes));
    age(h.folder + "/old.menu", 60);
    EXPECT_EQ(page_tool({"build", "old.menu", "-o", "home"}, h.folder).status, 1);
    ProgramResult forced = page_tool({"build", "old.menu", "-o", "home", "--force"}, h.folder);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(pages_of(h.home), edited);
}

TEST(PageHome, BuildWritesOnlyWhatTheSourceNames) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(mkdir((folder + "/home").c_str(), 0755), 0);
    write_file(folder + "/home/3", std::string(PageFileBytes, 'k'));
    write_file(folder + "/home/12", std::string(PageFileBytes, 'k'));
    write_file(folder + "/one.menu",
               "\xEF\xBB\xBF# two pages\npage = 1\n[a]\ntitle = a\ndirectory = C:\\\ncommand = c\n"
               "page = 4\n[b]\ntitle = b\ndirectory = C:\\\ncommand = c\n");
    ProgramResult r = run_program(KESTA_PAGE, {"build", "one.menu", "-o", "home"}, folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kesta-page: note: home holds pages that one.menu does not name (3, 12); they are left as they are\n");
    EXPECT_EQ(folder_entries(folder + "/home").size(), 4u);
    EXPECT_EQ(read_file(folder + "/home/3"), std::string(PageFileBytes, 'k'));
    EXPECT_EQ(read_file(folder + "/home/4").substr(EntryBytes, 1), "b");

    // A source that is refused writes nothing; the message names its line,
    // and its column where it is known.
    const std::pair<const char*, const char*> refusals[] = {
        {"[a]\ntitle = x\n", "kesta-page: bad.menu:1: each page starts with a \"page = N\" line\n"},
        {"page = 5\n\npage = 6\npage = 5\n", "kesta-page: bad.menu:4: page 5 is given twice (first on line 1)\n"},
        {"page = 5\n[a]\ntitle = t\n", "kesta-page: bad.menu:2: entry a has no directory\n"},
        {"page = 5\npage = 1000\n", "kesta-page: bad.menu:2:8: the page number must be 1 to 999\n"},
        {"page = 5\n[a]\n\x1b[2J = x\n", "kesta-page: bad.menu:3:1: unknown name \"\\x1B[2J\"\n"},
    };
    for (const auto& c : refusals) {
        write_file(folder + "/bad.menu", c.first);
        ProgramResult bad = run_program(KESTA_PAGE, {"build", "bad.menu", "-o", "home"}, folder);
        EXPECT_EQ(bad.status, 1) << c.first;
        EXPECT_EQ(bad.err, c.second);
        EXPECT_FALSE(file_exists(folder + "/home/5")) << c.first;
    }
    ProgramResult no_folder = run_program(KESTA_PAGE, {"build", "one.menu", "-o", "one.menu"}, folder);
    EXPECT_EQ(no_folder.status, 1);
    EXPECT_TRUE(contains(no_folder.err, "one.menu: not a folder")) << no_folder.err;
}

// A page the menu cannot load is left out of the dump, with a comment and a
// message; build of that dump leaves it alone, so nothing of it is lost.
TEST(PageHome, DumpLeavesOutADamagedPageAndSaysSo) {
    Home h;
    write_file(h.home + "/3", std::string(100, 'x'));
    std::string long_page = read_file(h.home + "/2") + "tail";
    write_file(h.home + "/2", long_page);
    ProgramResult dump = page_tool({"dump", "home"}, h.folder);
    EXPECT_EQ(dump.status, 1);
    EXPECT_TRUE(contains(dump.err, "kesta-page: home/3: holds 100 bytes, fewer than the 1530 of a page file; "
                                   "left out of the dump\n")) << dump.err;
    EXPECT_TRUE(contains(dump.err, "home/2 holds 4 bytes after the 1530th")) << dump.err;
    EXPECT_TRUE(contains(dump.out, "# page 3 is left out: its file holds 100 bytes")) << dump.out;
    EXPECT_FALSE(contains(dump.out, "page = 3"));
    EXPECT_TRUE(contains(dump.out, "page = 999"));
    write_file(h.folder + "/home.menu", dump.out);
    age(h.folder + "/home.menu", 60);
    ProgramResult build = page_tool({"build", "home.menu", "-o", "home", "--force"}, h.folder);
    EXPECT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(read_file(h.home + "/3"), std::string(100, 'x'));
    EXPECT_EQ(read_file(h.home + "/2"), long_page.substr(0, PageFileBytes));
}

TEST(PageSet, AddsAndChangesOneEntry) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ASSERT_EQ(mkdir((folder + "/home").c_str(), 0755), 0);
    // A new page: the entry's other fields blank, the other entries zero.
    ProgramResult r = run_program(KESTA_PAGE, {"set", "home", "12", "c", "--title", "Caf\xC3\xA9"}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string page = read_file(folder + "/home/12");
    std::string expected(PageFileBytes, '\0');
    expected.replace(2 * EntryBytes, EntryBytes, std::string(EntryBytes, ' '));
    expected.replace(2 * EntryBytes, 4, "Caf\x82");
    EXPECT_EQ(page, expected);

    // A change keeps the other fields, the other entries and bytes past the 1530th.
    std::string tail = "  editor's tail";
    write_file(folder + "/home/12", expected + tail);
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "\xE2\x95\x90";  // 30 glyphs of one byte each
    r = run_program(KESTA_PAGE, {"set", "home", "12", "c", "--command", thirty, "--dir", ""}, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    expected.replace(2 * EntryBytes + 60, 30, std::string(30, '\xCD'));
    EXPECT_EQ(read_file(folder + "/home/12"), expected + tail);

    struct Refusal {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Refusal refusals[] = {
        {{"set", "home", "12", "c", "--title", std::string(31, 'x')}, 1,
         "kesta-page: --title is 31 bytes; a field holds 30; nothing written\n"},
        {{"set", "home", "12", "c", "--dir", "\xE2\x82\xAC"}, 1,
         "kesta-page: --dir: character 1: U+20AC has no code page 437 glyph; nothing written\n"},
        {{"set", "home", "12", "r", "--title", "x"}, 2, "kesta-page: the entry is a letter a to q, not \"r\""},
        {{"set", "home", "12", "C", "--title", "x"}, 2, "kesta-page: the entry is a letter a to q, not \"C\""},
        {{"set", "home", "12", "ab", "--title", "x"}, 2, "kesta-page: the entry is a letter a to q, not \"ab\""},
        {{"set", "home", "0", "a", "--title", "x"}, 2, "kesta-page: the page number must be 1 to 999, not \"0\""},
        {{"set", "home", "1000", "a", "--title", "x"}, 2, "kesta-page: the page number must be 1 to 999, not \"1000\""},
        {{"set", "home", "012", "a", "--title", "x"}, 2, "kesta-page: the page number must be 1 to 999, not \"012\""},
        {{"set", "home", "12", "a"}, 2, "kesta-page: set needs --title, --dir or --command"},
        {{"set", "home", "12", "a", "--title", "x", "--title", "y"}, 2, "kesta-page: --title given twice"},
        {{"set", "home", "3", "a", "--title", "x"}, 1,
         "kesta-page: home/3: holds 10 bytes, fewer than the 1530 of a page file; set changes no damaged page\n"},
        {{"set", "nowhere", "12", "a", "--title", "x"}, 1, "kesta-page: nowhere: no such folder\n"},
        {{"write", "p", "-o", "home", "--title", "x"}, 2, "kesta-page: --title, --dir and --command belong to set"},
    };
    write_file(folder + "/home/3", "short page");
    for (const Refusal& c : refusals) {
        ProgramResult bad = run_program(KESTA_PAGE, c.args, folder);
        EXPECT_EQ(bad.status, c.status) << c.message;
        EXPECT_EQ(bad.err.compare(0, strlen(c.message), c.message), 0) << bad.err;
        EXPECT_EQ(read_file(folder + "/home/12"), expected + tail) << c.message;
        EXPECT_EQ(read_file(folder + "/home/3"), "short page");
    }
    EXPECT_EQ(folder_entries(folder + "/home").size(), 2u) << "no page made by a refusal";
}

// write replaces the file of another page than its source's "page =" only
// with --force; a file that is not there yet is written with a warning.
TEST(PageWrite, AnotherPagesFileNeedsForce) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    write_file(folder + "/seven.page", "page = 7\n[a]\ntitle = seven\ndirectory = C:\\\ncommand = c\n");
    write_file(folder + "/three.page", "page = 3\n[a]\ntitle = three\ndirectory = C:\\\ncommand = c\n");
    ASSERT_EQ(run_program(KESTA_PAGE, {"write", "seven.page", "-o", "7"}, folder).status, 0);
    std::string seven = read_file(folder + "/7");
    ProgramResult r = run_program(KESTA_PAGE, {"write", "three.page", "-o", "7"}, folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kesta-page: three.page says page = 3, but 7 is the file of page 7; "
                     "it is not replaced without --force\n");
    EXPECT_EQ(read_file(folder + "/7"), seven);
    r = run_program(KESTA_PAGE, {"write", "--force", "three.page", "-o", "7"}, folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "warning: three.page says page = 3, but 7 is the file of page 7")) << r.err;
    EXPECT_EQ(read_file(folder + "/7").substr(0, 5), "three");
    // The same page's own file is replaced as ever.
    EXPECT_EQ(run_program(KESTA_PAGE, {"write", "seven.page", "-o", "7"}, folder).status, 0);
    EXPECT_EQ(read_file(folder + "/7"), seven);
    EXPECT_EQ(run_program(KESTA_PAGE, {"read", "--force", "7"}, folder).status, 2);
}

TEST(VxNew, AnExistingFileNeedsForce) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    write_file(folder + "/mine.vxs", "my design");
    ProgramResult r = run_program(KESTA_VX, {"new", "-o", "mine.vxs"}, folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kesta-vx: mine.vxs exists; kesta-vx new replaces it only with --force\n");
    EXPECT_EQ(read_file(folder + "/mine.vxs"), "my design");
    ASSERT_EQ(symlink("mine.vxs", (folder + "/link.vxs").c_str()), 0);
    EXPECT_EQ(run_program(KESTA_VX, {"new", "-o", "link.vxs"}, folder).status, 1) << "a link to a design";
    EXPECT_EQ(read_file(folder + "/mine.vxs"), "my design");
    r = run_program(KESTA_VX, {"new", "-o", "mine.vxs", "--force"}, folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(read_file(folder + "/mine.vxs"), "foreground = F"));
    EXPECT_EQ(run_program(KESTA_VX, {"new", "-o", "fresh.vxs"}, folder).status, 0);
    EXPECT_TRUE(contains(run_program(KESTA_VX, {"new"}, folder).out, "foreground = F")) << "standard output";
}

// A home in a sticky folder that others write to: a page file of another user
// is not replaced (nor is anything written through it), the others are, and
// the message names the page.
TEST(PageHome, BuildInAHomeSharedWithAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    TempFolder test_folder;
    std::string folder = test_folder.path();
    std::string home = folder + "/shared";
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chmod(home.c_str(), 01777), 0);
    write_file(home + "/2", std::string(PageFileBytes, 'n'));
    ASSERT_EQ(chown((home + "/2").c_str(), nobody_uid(), nobody_uid()), 0);
    write_file(folder + "/home.menu",
               "page = 1\n[a]\ntitle = one\ndirectory = C:\\\ncommand = c\n"
               "page = 2\n[a]\ntitle = two\ndirectory = C:\\\ncommand = c\n");
    age(folder + "/home.menu", 60);
    age(home + "/2", 120);
    ProgramResult r = run_program(KESTA_PAGE, {"build", "home.menu", "-o", "shared"}, folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "kesta-page: shared/2: ")) << r.err;
    EXPECT_EQ(read_file(home + "/2"), std::string(PageFileBytes, 'n'));
    EXPECT_EQ(read_file(home + "/1").substr(0, 3), "one");
    // The other user sets an entry of a page of their own.
    ChildSetup nobody;
    nobody.user = nobody_uid();
    ProgramResult set = run_program(copy_for_every_user(KESTA_PAGE, folder), {"set", "shared", "9", "a", "--title", "mine"},
                                    folder, "", nobody);
    EXPECT_EQ(set.status, 0) << set.err;
    struct stat info;
    ASSERT_EQ(stat((home + "/9").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody_uid());
}

}  // namespace
