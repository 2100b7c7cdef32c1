// What the tools read: never more than the largest input they accept, so
// that /dev/zero or a huge file under a memory limit ends with a message.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

// AddressSanitizer reserves far more address space than any limit here allows.
#if defined(__SANITIZE_ADDRESS__)
const bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool Sanitized = true;
#else
const bool Sanitized = false;
#endif
#else
const bool Sanitized = false;
#endif

const long long MiB = 1024 * 1024;

TEST(InputBounds, EndlessAndOversizedInputsAreRefused) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    // 200 MiB that take no disk: a file far larger than the memory limit.
    ASSERT_EQ(truncate((write_file(folder + "/huge", ""), folder + "/huge").c_str(), 200 * MiB), 0);
    ASSERT_EQ(mkdir((folder + "/home").c_str(), 0755), 0);
    ASSERT_EQ(link((folder + "/huge").c_str(), (folder + "/home/7").c_str()), 0);
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string message;
    };
    const std::string screen_file = ": more than 65536 bytes; a Screen.VX file holds 548\n";
    const std::string page_file = ": more than 65536 bytes; a page file holds 1530\n";
    const std::string source = ": more than 1048576 bytes, more than any source; nothing written\n";
    const std::string screen_or_source = ": more than 1048576 bytes, more than a source or a Screen.VX file holds\n";
    const std::string art = ": more than 1048576 bytes (1 MiB), more than any art file this reads; nothing written\n";
    const Case cases[] = {
        {KESTA_VX, {"decode", "/dev/zero", "-o", "out"}, "kesta-vx: /dev/zero" + screen_file},
        {KESTA_VX, {"show", "huge"}, "kesta-vx: huge" + screen_or_source},
        {KESTA_VX, {"export", "huge", "-o", "out.bin"}, "kesta-vx: huge" + screen_or_source},
        {KESTA_VX, {"import", "huge", "-o", "out"}, "kesta-vx: huge" + art},
        {KESTA_VX, {"encode", "/dev/zero", "-o", "out"}, "kesta-vx: /dev/zero" + source},
        {KESTA_VX, {"encode", "huge", "-o", "out"}, "kesta-vx: huge" + source},
        {KESTA_PAGE, {"write", "/dev/zero", "-o", "out"}, "kesta-page: /dev/zero" + source},
        {KESTA_PAGE, {"read", "/dev/zero"}, "kesta-page: /dev/zero" + page_file},
        {KESTA_PAGE, {"list", "home"}, "kesta-page: home/7" + page_file},
    };
    ChildSetup limited;
    if (!Sanitized) limited.memory_limit = 64 * MiB;  // else the bounds alone, without a limit
    for (const Case& c : cases) {
        ProgramResult r = run_program(c.program, c.args, folder, "", limited);
        EXPECT_EQ(r.signal, 0) << c.message;
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_FALSE(file_exists(folder + "/out")) << c.message;
    }
    // Standard input, from /dev/zero.
    ProgramResult piped = run_program("/bin/sh", {"-c", std::string(KESTA_VX) + " decode - < /dev/zero"}, folder, "", limited);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "kesta-vx: standard input" + screen_file);
}

// The largest file each reader takes is taken whole, one byte more is refused.
TEST(InputBounds, TheBoundsThemselves) {
    TempFolder test_folder;
    std::string folder = test_folder.path();
    ProgramResult page = run_program(KESTA_PAGE, {"write", "-", "-o", "1"}, folder,
                                     "page = 1\n[a]\ntitle = T\ndirectory = C:\\\ncommand = c\n");
    ASSERT_EQ(page.status, 0) << page.err;
    std::string bytes = read_file(folder + "/1");
    write_file(folder + "/2", bytes + std::string(65536 - 1530, 'x'));
    ProgramResult longest = run_program(KESTA_PAGE, {"read", "2"}, folder);
    EXPECT_EQ(longest.status, 0);
    EXPECT_EQ(longest.err, "kesta-page: note: 2 holds 64006 bytes after the 1530th, which the menu never reads\n");
    write_file(folder + "/3", bytes + std::string(65537 - 1530, 'x'));
    EXPECT_EQ(run_program(KESTA_PAGE, {"read", "3"}, folder).err,
              "kesta-page: 3: more than 65536 bytes; a page file holds 1530\n");

    // A source of 1 MiB, mostly comments, is read; one byte more is not.
    std::string source = "page = 1\n[a]\ntitle = T\ndirectory = C:\\\ncommand = c\n";
    std::string comment = "#" + std::string(1 * MiB - source.size() - 2, '-') + "\n";
    write_file(folder + "/most.page", comment + source);
    EXPECT_EQ(run_program(KESTA_PAGE, {"write", "most.page", "-o", "4"}, folder).status, 0);
    EXPECT_EQ(read_file(folder + "/4"), bytes);
    write_file(folder + "/over.page", "#" + comment + source);
    ProgramResult over = run_program(KESTA_PAGE, {"write", "over.page", "-o", "5"}, folder);
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.err, "kesta-page: over.page: more than 1048576 bytes, more than any source; nothing written\n");
    EXPECT_FALSE(file_exists(folder + "/5"));
}

// Running out of memory anywhere ends with one message and status 1, never
// an abort. The limit is what the tool needs to start, and too little for a
// source of 1 MiB.
TEST(InputBounds, OutOfMemoryEndsWithAMessage) {
    if (Sanitized) GTEST_SKIP() << "address space limits do not fit AddressSanitizer";
    TempFolder test_folder;
    std::string folder = test_folder.path();
    // The least address space in which kesta-vx starts, to 64 KiB.
    long long low = 1 * MiB, high = 64 * MiB;
    ChildSetup probe;
    while (high - low > 64 * 1024) {
        probe.memory_limit = (low + high) / 2;
        if (run_program(KESTA_VX, {"--version"}, folder, "", probe).status == 0) high = probe.memory_limit;
        else low = probe.memory_limit;
    }
    ASSERT_LT(high, 64 * MiB);
    write_file(folder + "/big.vxs", "#" + std::string(1 * MiB - 2, '-') + "\n");
    ChildSetup tight;
    tight.memory_limit = high + 512 * 1024;
    ProgramResult r = run_program(KESTA_VX, {"encode", "big.vxs", "-o", "out"}, folder, "", tight);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kesta-vx: out of memory\n");
    EXPECT_FALSE(file_exists(folder + "/out"));
}

}  // namespace
