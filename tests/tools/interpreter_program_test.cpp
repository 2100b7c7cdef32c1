// kesta-cmd run as a program: the lines it takes from standard input and from /C.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/run_program.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A line longer than 4095 bytes is refused whole and the shell goes on: no
// piece of it runs as a command of its own.
TEST(Interpreter, RefusesALineTooLongWholeAndGoesOn) {
    std::string folder = make_temp_folder();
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
    std::string folder = make_temp_folder();
    std::string text = "echo " + std::string(100000, 'A') + " touch SPLIT";
    ProgramResult r = run_program(KESTA_CMD, {"/C", text}, folder);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(100000, 'A') + " touch SPLIT\n");
    EXPECT_FALSE(file_exists(folder + "/SPLIT"));
    EXPECT_EQ(r.err, "");
}

}  // namespace
