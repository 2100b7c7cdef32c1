// Names from outside reach the terminal without control bytes: kesta-cmd's
// prompt shows its folder as code page 437 glyphs, and the tools' and
// kesta-cmd's messages escape the names they quote.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

// ESC ] 0 ; ... BEL retitles a terminal, ESC [ 2 J clears it, OSC 52 sets the
// clipboard; C2 9B is CSI written as UTF-8.
const std::string Hostile = "h\x1B]0;T\x07\x1B[2J\x1B]52;c;QQ==\x07\xC2\x9B" "1m";

// Bytes below 20h (LF aside), 7Fh, and C1 controls in UTF-8.
std::string control_bytes(const std::string& text) {
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        bool c1 = b == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if ((b < 0x20 && b != '\n') || b == 0x7F || c1) found += "\\x" + std::to_string(b);
    }
    return found;
}

class ShownNames : public testing::Test {
protected:
    void use_locale(const char* name) { setenv("LC_ALL", name, 1); }
    void TearDown() override {
        if (saved_) setenv("LC_ALL", saved_value_.c_str(), 1); else unsetenv("LC_ALL");
    }
    void SetUp() override {
        const char* value = getenv("LC_ALL");
        saved_ = value != nullptr;
        if (value) saved_value_ = value;
    }
    bool saved_ = false;
    std::string saved_value_;
};

// The prompt, shown only on a terminal, where readline draws it: the name as
// the terminal's text, each control byte (C1 controls too) as a \xNN escape.
TEST_F(ShownNames, PromptShowsTheFolderEscaped) {
    TempFolder test_folder;
    std::string folder = test_folder.at(Hostile);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ProgramResult r = run_on_terminal("/bin/sh", {"-c", "KESTA_CMD_HISTORY= exec " KESTA_CMD}, folder, "exit\r");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("\x1B]0;T"), std::string::npos) << "no name as a control sequence";
    EXPECT_NE(r.out.find("/h\\x1B]0;T\\x07\\x1B[2J\\x1B]52;c;QQ==\\x07\\xC2\\x9B1m>"), std::string::npos)
        << r.out;

    r = run_on_terminal("/bin/sh", {"-c", "LC_ALL=C KESTA_CMD_HISTORY= exec " KESTA_CMD}, folder, "exit\r");
    EXPECT_EQ(r.out.find("\x1B]0;T"), std::string::npos);
    for (char c : r.out) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "no byte outside ASCII in the C locale";
    EXPECT_NE(r.out.find("/h\\x1B]0;T\\x07\\x1B[2J\\x1B]52;c;QQ==\\x07\\xC2\\x9B1m>"), std::string::npos)
        << r.out;

    // Without a terminal there is no prompt at all.
    r = run_program(KESTA_CMD, {}, folder, "echo hi\n");
    EXPECT_EQ(r.out, "hi\n");
}

TEST_F(ShownNames, MessagesEscapeTheNamesTheyQuote) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    struct Run {
        const char* program;
        std::vector<std::string> args;
        std::string input;
    };
    const Run runs[] = {
        {KESTA_PAGE, {"read", Hostile}, ""},
        {KESTA_PAGE, {"list", Hostile}, ""},
        {KESTA_PAGE, {"write", Hostile, "-o", "out"}, ""},
        {KESTA_VX, {"decode", Hostile}, ""},
        {KESTA_VX, {"show", Hostile}, ""},
        {KESTA_VX, {"encode", Hostile, "-o", "out"}, ""},
        {KESTA_CMD, {}, "cd '" + Hostile + "'\n"},
    };
    for (const char* locale : {"C.UTF-8", "C"}) {
        use_locale(locale);
        for (const Run& run : runs) {
            ProgramResult r = run_program(run.program, run.args, folder, run.input);
            std::string what = std::string(run.program) + " " + (run.args.empty() ? run.input : run.args[0]) + " in " + locale;
            EXPECT_NE(r.status, 0) << what;
            EXPECT_EQ(control_bytes(r.err), "") << what << ": " << r.err;
            EXPECT_NE(r.err.find("\\x1B]0;T\\x07\\x1B[2J"), std::string::npos) << what << ": " << r.err;
        }
    }
}

}  // namespace
