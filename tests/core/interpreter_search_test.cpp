// The interpreter run_command starts: the COMSPEC search of the environment, and
// the values and commands that do not fit beside the tail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/launch/command.h"
#include "tests/core/fixture.h"

namespace {

struct SearchCase {
    const char* name;
    std::vector<std::string> environment;
    const char* path;  // nullptr: no exec at all
    bool ran;
};

class InterpreterSearch : public SimTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(InterpreterSearch, FindsTheFirstComspec) {
    const SearchCase& c = GetParam();
    sim::set_environment(c.environment);
    run_command(reinterpret_cast<const uint8_t*>("DIR"), 3);
    if (c.path == nullptr) {
        EXPECT_TRUE(pc().Execs.empty());
        return;
    }
    ASSERT_EQ(pc().Execs.size(), 1u);
    EXPECT_EQ(pc().Execs[0].Path, c.path);
    EXPECT_EQ(pc().Execs[0].Ran, c.ran);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, InterpreterSearch,
    ::testing::Values(
        SearchCase{"after another entry", {"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM", true},
        SearchCase{"lower case is no match", {"comspec=C:\\COMMAND.COM"}, nullptr, false},
        SearchCase{"name without equals is passed over", {"COMSPEC", "COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM", true},
        SearchCase{"first of two wins", {"COMSPEC=C:\\COMMAND.COM", "COMSPEC=C:\\OTHER.COM"}, "C:\\COMMAND.COM", true},
        SearchCase{"short entries", {"A=1", "COMSPE", "COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM", true},
        SearchCase{"empty value fails to load", {"COMSPEC="}, "", false},
        SearchCase{"missing interpreter fails to load", {"COMSPEC=C:\\NONE.COM"}, "C:\\NONE.COM", false},
        SearchCase{"value kept as it stands", {"COMSPEC=c:\\command.com "}, "c:\\command.com ", true},
        SearchCase{"empty environment", {}, nullptr, false}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return case_name(info); });

class Comspec : public SimTest {};

TEST_F(Comspec, ValuesThatDoNotFitBesideTheTailAreRefused) {
    // 384 bytes hold path, zero byte and tail: " /C DIR" needs 9 of them.
    std::string fits(384 - 1 - 9, 'P'), too_long(384 - 9, 'P');
    sim::set_environment({"COMSPEC=" + fits});
    run_command(reinterpret_cast<const uint8_t*>("DIR"), 3);
    ASSERT_EQ(pc().Execs.size(), 1u);
    EXPECT_EQ(pc().Execs[0].Path, fits);
    sim::set_environment({"COMSPEC=" + too_long});
    run_command(reinterpret_cast<const uint8_t*>("DIR"), 3);
    EXPECT_EQ(pc().Execs.size(), 1u);

    std::string command(123, 'x');
    sim::set_environment({"COMSPEC=C:\\COMMAND.COM"});
    run_command(reinterpret_cast<const uint8_t*>(command.data()), 123);
    EXPECT_EQ(pc().Execs.size(), 1u) << "a command longer than 122 bytes runs nothing";
    run_command(reinterpret_cast<const uint8_t*>(command.data()), 122);
    EXPECT_EQ(pc().Execs.back().Tail[0], 126);
}

}  // namespace
