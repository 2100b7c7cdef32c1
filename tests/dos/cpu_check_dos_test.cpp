// The processor check at the entry of every DOS program of the build, in DOSBox.
//
// DOSBox 0.74 emulates no processor older than a 386 (its cputype is one of
// auto, 386, 386_slow, 386_prefetch, 486_slow and pentium_slow), so the branch
// an 8086 or a 286 takes cannot run here. CPUCHECK.COM (linked with the same
// start-up code) runs the check routine and says what it found, on each of
// DOSBox's processors; with /R it jumps to the refusal that an older processor
// gets, which shows the line and the errorlevel. That the entry holds nothing but
// 8086 code before the check is checked on the files (check_entry_code.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dos/dosbox_machine.h"

using dosbox::Machine;

namespace {

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class DosCpuCheck : public testing::TestWithParam<const char*> {};

TEST_P(DosCpuCheck, FindsA386AndTheProgramsStart) {
    Machine machine(std::string("cpu_check_") + GetParam());
    machine.set_cpu_type(GetParam());
    machine.add_companion();
    ASSERT_TRUE(machine.run({
        "C:\\CPUCHECK > C:\\CPU.TXT",
        // A command line TALVERN refuses: errorlevel 2 from its own code, where
        // the processor check would end it with 1.
        "C:\\TALVERN /refused",
        "IF ERRORLEVEL 2 ECHO reached > C:\\EL2.TXT",
    }));
    EXPECT_EQ(text_of(machine.read("CPU.TXT")), "386 or later, flags kept\r\n");
    EXPECT_FALSE(machine.read("EL2.TXT").empty()) << "TALVERN.EXE ran past its entry";
}

INSTANTIATE_TEST_SUITE_P(Dosbox, DosCpuCheck,
                         testing::Values("auto", "386", "386_slow", "386_prefetch", "486_slow", "pentium_slow"));

TEST(DosCpuRefusal, IsOneLineOnStandardOutputAndErrorlevel1) {
    Machine machine("cpu_refusal");
    ASSERT_TRUE(machine.run({
        "C:\\CPUCHECK /R > C:\\REFUSAL.TXT",
        "IF ERRORLEVEL 1 ECHO reached > C:\\EL1.TXT",
        "IF ERRORLEVEL 2 ECHO reached > C:\\EL2.TXT",
    }));
    EXPECT_EQ(text_of(machine.read("REFUSAL.TXT")), "Menu Kesta needs a 386 or later processor.\r\n");
    // The shell creates the file of a redirection even where IF fails.
    EXPECT_FALSE(machine.read("EL1.TXT").empty());
    EXPECT_TRUE(machine.read("EL2.TXT").empty());
}

}  // namespace
