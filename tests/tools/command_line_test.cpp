// The tools' command lines: exit status, one-line refusals, nothing written on a refusal.
#include <gtest/gtest.h>

#include "run_program.h"
#include "tools/page/page_source.h"
#include "tools/vx/screen_source.h"

namespace {

std::string one_line(const std::string& text) {
    return text.empty() || text.back() != '\n' ? "" : text.substr(0, text.size() - 1);
}

TEST(VxCommandLine, EncodeDecodeAndShowAFile) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    std::string source = read_file(std::string(KESTA_DEMO_SOURCES) + "/screen.vxs");
    write_file(folder + "/screen.vxs", source);
    ProgramResult enc = run_program(KESTA_VX, {"encode", "screen.vxs", "-o", "Screen.VX"}, folder);
    ASSERT_EQ(enc.status, 0) << enc.err;
    std::string packed = read_file(folder + "/Screen.VX");
    EXPECT_EQ(packed.size(), static_cast<size_t>(PackedScreenBytes));

    ProgramResult dec = run_program(KESTA_VX, {"decode", "Screen.VX"}, folder);
    EXPECT_EQ(dec.status, 0);
    EXPECT_EQ(dec.out, source);
    EXPECT_EQ(dec.err, "");  // canonical: no note

    ProgramResult show = run_program(KESTA_VX, {"show", "Screen.VX"}, folder);
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("M E N U"), std::string::npos);

    // A file with a different tail decodes to the same screen, with a note, and
    // re-encodes to the canonical bytes.
    std::string odd = packed;
    odd[547] = '\x55';
    write_file(folder + "/odd.vx", odd);
    ProgramResult note = run_program(KESTA_VX, {"decode", "odd.vx", "-o", "odd.vxs"}, folder);
    EXPECT_EQ(note.status, 0);
    EXPECT_NE(note.err.find("differs from the canonical encoding"), std::string::npos);
    EXPECT_EQ(read_file(folder + "/odd.vxs"), source);
    ASSERT_EQ(run_program(KESTA_VX, {"encode", "odd.vxs", "-o", "again.vx"}, folder).status, 0);
    EXPECT_EQ(read_file(folder + "/again.vx"), packed);
}

TEST(VxCommandLine, DamagedFilesDecodeWithoutHarm) {
    // A run as the first token, runs past the end of a plane, an encoding that
    // never ends within 548 bytes: the decode still ends, with a note, and its
    // source encodes into a valid file.
    TempFolder test_folder;
    std::string folder = test_folder.path();
    const std::string damaged[] = {std::string(548, '\xFF'), std::string(548, 'A'),
                                   std::string(2, '\xFF') + std::string(546, '\x10')};
    for (const std::string& bytes : damaged) {
        write_file(folder + "/bad.vx", bytes);
        ProgramResult r = run_program(KESTA_VX, {"decode", "bad.vx", "-o", "bad.vxs"}, folder);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.err.find("differs from the canonical encoding"), std::string::npos);
        EXPECT_EQ(run_program(KESTA_VX, {"encode", "bad.vxs", "-o", "fixed.vx"}, folder).status, 0);
        EXPECT_EQ(read_file(folder + "/fixed.vx").size(), static_cast<size_t>(PackedScreenBytes));
    }
}

TEST(VxCommandLine, RefusalsWriteNothing) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    // Every cell different from its neighbours: far more than 548 bytes.
    DesignedScreen noisy;
    for (int i = 0; i < ScreenCells; ++i) {
        noisy.characters[i] = static_cast<uint8_t>('A' + i % 2);
        noisy.attributes[i] = 0x07;
    }
    write_file(folder + "/big.vxs", format_screen_source(noisy));
    write_file(folder + "/Screen.VX", "keep");
    write_file(folder + "/short.vx", std::string(547, ' '));
    ProgramResult big = run_program(KESTA_VX, {"encode", "big.vxs", "-o", "Screen.VX"}, folder);
    EXPECT_EQ(big.status, 1);
    // 2000 literals plus the attribute plane's 17 bytes: 1469 more than fit.
    EXPECT_EQ(big.err.substr(0, big.err.find('\n')),
              "kesta-vx: big.vxs: the screen encodes to 2017 bytes, 1469 more than the 548 "
              "that fit; nothing written");
    // Then the rows that cost most: row 1 carries the attribute plane's first literal.
    EXPECT_NE(big.err.find("\n  row  1:  83 bytes (80 for glyphs, 3 for colours)\n"), std::string::npos)
        << big.err;
    EXPECT_EQ(read_file(folder + "/Screen.VX"), "keep");

    const std::vector<std::vector<std::string>> refused = {
        {},
        {"encode", "big.vxs"},
        {"decode", "short.vx", "-o", "out.vxs"},
        {"decode", "missing.vx", "-o", "out.vxs"},
        {"show", "-o", "x", "Screen.VX"},
        {"paint", "Screen.VX"},
        {"encode", "a", "b", "-o", "c"},
        {"decode", "Screen.VX", "--bogus"},
    };
    for (const auto& args : refused) {
        ProgramResult r = run_program(KESTA_VX, args, folder);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(one_line(r.err), "") << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    EXPECT_FALSE(file_exists(folder + "/out.vxs"));
    EXPECT_FALSE(file_exists(folder + "/c"));
    EXPECT_EQ(run_program(KESTA_VX, {"--help"}).status, 0);
}

TEST(PageCommandLine, WriteReadAndList) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    for (int page = 1; page <= 3; ++page) {
        std::string source = std::string(KESTA_DEMO_SOURCES) + "/pages/" + std::to_string(page) + ".page";
        ProgramResult w = run_program(KESTA_PAGE, {"write", source, "-o", folder});
        ASSERT_EQ(w.status, 0) << w.err;
        std::string bytes = read_file(folder + "/" + std::to_string(page));
        ASSERT_EQ(bytes.size(), static_cast<size_t>(PageFileBytes));

        // Read back, write again: the same bytes.
        ProgramResult r = run_program(KESTA_PAGE, {"read", folder + "/" + std::to_string(page)});
        ASSERT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("page = " + std::to_string(page) + "\n"), std::string::npos);
        write_file(folder + "/again.page", r.out);
        ASSERT_EQ(run_program(KESTA_PAGE, {"write", "again.page", "-o", "again"}, folder).status, 0);
        EXPECT_EQ(read_file(folder + "/again"), bytes);
    }
    write_file(folder + "/7", "too short");
    write_file(folder + "/07", std::string(1530, 'x'));  // not a page name
    ProgramResult list = run_program(KESTA_PAGE, {"list", folder});
    EXPECT_EQ(list.status, 1);  // page 7 would end the menu
    EXPECT_NE(list.out.find("1\n  a  Clock\n  b  Calendar: three months\n"), std::string::npos);
    EXPECT_EQ(list.out.find("7"), std::string::npos) << "reports go to standard error";
    EXPECT_EQ(list.err, "kesta-page: " + folder +
                            "/7: holds 9 bytes, fewer than the 1530 of a page file; the menu ends on this page\n");
    EXPECT_EQ(list.out.find("07"), std::string::npos);

}

TEST(PageCommandLine, RefusalsKeepTheOldPage) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    write_file(folder + "/5", "old page");
    write_file(folder + "/bad.page", "page = 5\n[a]\ntitle = fine\ndirectory = C:\\\n");
    ProgramResult r = run_program(KESTA_PAGE, {"write", "bad.page", "-o", "5"}, folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(one_line(r.err), "kesta-page: bad.page:2: entry a has no command");
    EXPECT_EQ(read_file(folder + "/5"), "old page");

    write_file(folder + "/nopage.page", "[a]\ntitle = t\ndirectory = C:\\\ncommand = c\n");
    EXPECT_EQ(run_program(KESTA_PAGE, {"write", "nopage.page", "-o", "."}, folder).status, 1);
    ProgramResult short_read = run_program(KESTA_PAGE, {"read", "5"}, folder);
    EXPECT_EQ(short_read.status, 1);
    EXPECT_EQ(one_line(short_read.err), "kesta-page: 5: holds 8 bytes, fewer than the 1530 of a page file");
    EXPECT_EQ(short_read.out, "");
    EXPECT_NE(run_program(KESTA_PAGE, {"write", "bad.page"}, folder).status, 0);
    EXPECT_NE(run_program(KESTA_PAGE, {"list", "a", "b"}, folder).status, 0);
    EXPECT_EQ(run_program(KESTA_PAGE, {"--help"}).status, 0);
    std::vector<std::string> names = folder_entries(folder);
    EXPECT_EQ(names.size(), 3u);  // 5, bad.page, nopage.page: no temporaries
}

}  // namespace
