// The page loader: file sizes, a missing page, failures that end the program.
#include <gtest/gtest.h>

#include <cstring>

#include "core/pages/page_loader.h"
#include "tests/core/fixture.h"

namespace {

class PageLoader : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_EQ(run(start_up), -1);
        pc().Log.clear();
    }
    const uint8_t* table() const { return reinterpret_cast<const uint8_t*>(&menu.MenuTable); }
    bool table_is_zero() const {
        for (size_t i = 0; i < sizeof menu.MenuTable; ++i) {
            if (table()[i] != 0) return false;
        }
        return true;
    }
};

TEST_F(PageLoader, FullAndLongerFilesFillEntriesOneToSeventeen) {
    for (size_t size : {size_t{1530}, size_t{1600}}) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        sim::write_file("C:\\MENU\\12", bytes);
        menu.CurrentPage = 12;
        ASSERT_EQ(run(load_page), -1);
        EXPECT_EQ(std::memcmp(table() + 90, bytes.data(), 1530), 0) << size;
        for (int i = 0; i < 90; ++i) ASSERT_EQ(table()[i], 0) << "entry 0";
        EXPECT_TRUE(pc().Files.empty()) << "page file left open";
        EXPECT_EQ(menu.DosError, 0);
    }
}

TEST_F(PageLoader, MissingPageEmptiesTheTableAndKeepsDosError) {
    sim::write_file("C:\\MENU\\1", page_file({{"One", "C:\\", "ONE"}}));
    ASSERT_EQ(run(load_page), -1);
    menu.CurrentPage = 2;
    menu.DosError = 5;
    ASSERT_EQ(run(load_page), -1);
    EXPECT_TRUE(table_is_zero());
    EXPECT_EQ(menu.DosError, 5);
    EXPECT_EQ(events({"present"}), (std::vector<std::string>{"present 1 mode 64", "present 2 mode 64"}));
}

TEST_F(PageLoader, ShortFileEndsTheProgramWithItsReason) {
    const std::pair<size_t, const char*> cases[] = {{1529, "kesta: 7: holds fewer than 1530 bytes"},
                                                    {0, "kesta: 7: holds fewer than 1530 bytes"}};
    for (const auto& [size, message] : cases) {
        sim::write_file("C:\\MENU\\7", std::vector<uint8_t>(size, 'x'));
        menu.CurrentPage = 7;
        EXPECT_EQ(run(load_page), 1) << size;
        EXPECT_EQ(pc().Message, message);
    }
}

TEST_F(PageLoader, UnreadableFilesEndTheProgram) {
    sim::make_directory("C:\\MENU\\3");  // present as a name, but not a file
    menu.CurrentPage = 3;
    EXPECT_EQ(run(load_page), -1) << "a directory is not a page file";
    EXPECT_TRUE(table_is_zero());

    sim::write_file("C:\\MENU\\4", page_file({}));
    menu.CurrentPage = 4;
    pc().FailNextRead = 5;
    EXPECT_EQ(run(load_page), 1);
    EXPECT_EQ(pc().Message, "kesta: 4: access denied");
}

TEST_F(PageLoader, CriticalErrors) {
    sim::write_file("C:\\MENU\\5", page_file({}));
    menu.CurrentPage = 5;
    pc().CriticalErrors = {2};  // the presence test fails: an empty page
    EXPECT_EQ(run(load_page), -1);
    EXPECT_TRUE(table_is_zero());

    pc().CriticalErrors = {-1, 2};  // present, but the open fails
    EXPECT_EQ(run(load_page), 1);
    EXPECT_EQ(pc().Message, "kesta: 5: drive not ready");

    // A floppy taken out: device code 0Ch is a general failure, not DOS error 12.
    pc().CriticalErrors = {-1, 12};
    EXPECT_EQ(run(load_page), 1);
    EXPECT_EQ(pc().Message, "kesta: 5: general failure");

    pc().CriticalErrors = {-1, 4};  // a CRC error, not "too many open files"
    EXPECT_EQ(run(load_page), 1);
    EXPECT_EQ(pc().Message, "kesta: 5: CRC error");
}

TEST_F(PageLoader, ReadsTheFileAfreshEachTime) {
    menu.CurrentPage = 999;
    sim::write_file("C:\\MENU\\999", page_file({{"Old", "", ""}}));
    ASSERT_EQ(run(load_page), -1);
    sim::write_file("C:\\MENU\\999", page_file({{"New", "", ""}}));
    ASSERT_EQ(run(load_page), -1);
    EXPECT_EQ(std::memcmp(menu.MenuTable.Entries[1].title, "New ", 4), 0);
}

}  // namespace
