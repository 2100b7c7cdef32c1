// The README's picture, docs/demo-menu.png, is what the tools make of the demo:
// page 1 of demo/pages/1.page over demo/screen.vxs, at the clock and date that
// the target demo-picture gives them. The test makes the picture again and
// compares the pixels (not the bytes, which another zlib or libgd may pack
// differently); when the demo's background or page 1 changed, it fails until
// "cmake --build build --target demo-picture" has made the picture again.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "png_read.h"
#include "run_program.h"

namespace {

TEST(ReadmePicture, IsTheDemoMenuAsTheToolsMakeIt) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult page = run_program(KESTA_PAGE, {"write", KESTA_DEMO_SOURCES "/pages/1.page", "-o", "1"}, folder);
    ASSERT_EQ(page.status, 0) << page.err;
    ProgramResult made = run_program(KESTA_VX, {"export", "--page=1", "--time=" KESTA_PICTURE_TIME,
                                                "--date=" KESTA_PICTURE_DATE, KESTA_DEMO_SOURCES "/screen.vxs",
                                                "-o", "demo-menu.png"}, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    Picture fresh, checked_in;
    std::string why;
    ASSERT_TRUE(decode_png(read_file(folder + "/demo-menu.png"), fresh, why)) << "the made picture: " << why;
    ASSERT_TRUE(file_exists(KESTA_PICTURE)) << KESTA_PICTURE << " is missing";
    ASSERT_TRUE(decode_png(read_file(KESTA_PICTURE), checked_in, why)) << KESTA_PICTURE << ": " << why;
    const char* remake = "; make it again with: cmake --build build --target demo-picture";
    ASSERT_EQ(checked_in.width, fresh.width) << KESTA_PICTURE << remake;
    ASSERT_EQ(checked_in.height, fresh.height) << KESTA_PICTURE << remake;
    ASSERT_EQ(checked_in.pixels.size(), fresh.pixels.size());
    // The screen's rows (16 pixels each) and columns (9) where the two differ.
    std::set<int> rows, columns;
    for (uint32_t y = 0; y < fresh.height; ++y)
        for (uint32_t x = 0; x < fresh.width; ++x)
            if (fresh.pixels[y * fresh.width + x] != checked_in.pixels[y * fresh.width + x])
                rows.insert(y / 16 + 1), columns.insert(x / 9 + 1);
    std::string where;
    for (int row : rows) where += " " + std::to_string(row);
    EXPECT_TRUE(rows.empty()) << KESTA_PICTURE << " is not the demo's menu: it differs in rows" << where
                              << ", columns " << *columns.begin() << " to " << *columns.rbegin()
                              << remake;
}

}  // namespace
