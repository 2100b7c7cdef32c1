// The environment block the menu reads on the terminal: code page 437, COMSPEC
// first and always present, never more than the menu can index.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/drives.h"
#include "platform/host/exec_request.h"
#include "platform/host/host_environment.h"
#include "tests/common/temp_folder.h"

namespace {

std::vector<std::string> entries_of(const EnvironmentBlock& block) {
    std::vector<std::string> entries;
    size_t at = 0;
    while (at < block.Bytes.size() && block.Bytes[at] != 0) {
        std::string entry(reinterpret_cast<const char*>(&block.Bytes[at]));
        entries.push_back(entry);
        at += entry.size() + 1;
    }
    EXPECT_EQ(at + 1, block.Bytes.size()) << "the block ends with one empty entry";
    return entries;
}

EnvironmentBlock build(std::vector<std::string> entries, const std::string& fallback) {
    std::vector<char*> list;
    for (std::string& e : entries) list.push_back(&e[0]);
    list.push_back(nullptr);
    return build_environment_block(list.data(), fallback);
}

TEST(EnvironmentBlock, ComspecComesFirstAndStandsInWhereTheHostSetsNone) {
    EXPECT_EQ(entries_of(build({"PATH=/bin", "HOME=/root"}, "/opt/kesta/bin/kesta-cmd")),
              (std::vector<std::string>{"COMSPEC=/opt/kesta/bin/kesta-cmd", "PATH=/bin", "HOME=/root"}));
    EXPECT_EQ(entries_of(build({"PATH=/bin", "COMSPEC=C:\\CMD ", "COMSPEC=x"}, "/opt/kesta-cmd")),
              (std::vector<std::string>{"COMSPEC=C:\\CMD ", "PATH=/bin", "COMSPEC=x"}));
    EXPECT_EQ(entries_of(build({"PATH=/bin"}, "")), (std::vector<std::string>{"PATH=/bin"}));
    // The stand-in is the kesta-cmd beside the program that runs.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string folder(self, static_cast<size_t>(n));
    folder.erase(folder.rfind('/'));
    EXPECT_EQ(kesta_cmd_beside_program(), folder + "/kesta-cmd");
}

TEST(EnvironmentBlock, ALongEnvironmentKeepsComspecAndSaysItWasCut) {
    std::vector<std::string> entries;
    for (int i = 0; i < 40; ++i) entries.push_back("V" + std::to_string(i) + "=" + std::string(2000, 'x'));
    entries.push_back("COMSPEC=/usr/bin/kesta-cmd");
    EnvironmentBlock block = build(entries, "/elsewhere");
    EXPECT_TRUE(block.Cut);
    EXPECT_LE(block.Bytes.size(), static_cast<size_t>(EnvironmentBlockMax));
    std::vector<std::string> kept = entries_of(block);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0], "COMSPEC=/usr/bin/kesta-cmd");
    EXPECT_EQ(kept.size(), 33u);  // COMSPEC and 32 entries of 2004 bytes
    EXPECT_FALSE(build({"A=1"}, "/x").Cut);
}

// Near the end of the block an entry is measured as code page 437 spells
// it: one whose UTF-8 would not fit but whose spelling just does is kept, one
// byte more is not, and a short entry after the cut still finds its room.
TEST(EnvironmentBlock, TheLastRoomGoesByTheCodePageSpelling) {
    const std::string filler = "F=" + std::string(65000, 'x');
    const size_t used = build({filler}, "/x").Bytes.size() - 1;  // without the closing zero byte
    const size_t room = EnvironmentBlockMax - used - 2;        // the entry's bytes that still fit
    std::string accents;  // "E=" and e-acute, two bytes in UTF-8, one (82h) in code page 437
    for (size_t i = 2; i < room; ++i) accents += "\xc3\xa9";
    const std::string fits = "E=" + accents, too_long = "T=" + std::string(room - 1, 't');
    EnvironmentBlock block = build({filler, too_long, fits, "S=1"}, "/x");
    std::vector<std::string> kept = entries_of(block);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1], filler);
    EXPECT_EQ(kept[2], "E=" + std::string(room - 2, '\x82'));
    EXPECT_TRUE(block.Cut);
    EXPECT_EQ(block.Bytes.size(), static_cast<size_t>(EnvironmentBlockMax));

    kept = entries_of(build({filler, too_long, "S=1"}, "/x"));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[2], "S=1");
}

// UTF-8 values reach the menu in code page 437, and the way back to the host
// turns them into UTF-8 again, whether the path names a drive or the host.
TEST(EnvironmentBlock, NonAsciiComspecIsFoundThroughADriveAndAsAHostPath) {
    TempFolder folder("env");
    const std::string root = folder.path();
    ASSERT_EQ(system(("mkdir '" + root + "/caf\xc3\xa9' && touch '" + root + "/caf\xc3\xa9/kesta-cmd'").c_str()), 0);
    DriveTable drives;
    set_up_drives(&drives, ("D=" + root).c_str());
    for (std::string value : {std::string("D:\\caf\xc3\xa9\\kesta-cmd"), root + "/caf\xc3\xa9/kesta-cmd"}) {
        std::vector<std::string> entries = entries_of(build({"COMSPEC=" + value}, ""));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].find('\xc3'), std::string::npos) << "not in code page 437: " << entries[0];
        std::string host;
        ASSERT_EQ(exec_program_path(drives, reinterpret_cast<const uint8_t*>(entries[0].c_str() + 8), &host), 0)
            << value;
        EXPECT_EQ(host, root + "/caf\xc3\xa9/kesta-cmd");
    }
    EXPECT_TRUE(build({"COMSPEC=/tmp/\xe6\xbc\xa2/kesta-cmd"}, "").ComspecUnspellable);
    EXPECT_FALSE(build({"COMSPEC=/tmp/caf\xc3\xa9/kesta-cmd"}, "").ComspecUnspellable);
}

}  // namespace
