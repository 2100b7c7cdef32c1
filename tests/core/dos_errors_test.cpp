// The portable DOS pieces every non-DOS platform shares for exec and errors:
// the critical-error mapping, the error reasons, and the DOS name of a path.
#include <gtest/gtest.h>

#include <string>

#include "core/error_reason.h"
#include "core/dos/critical_error.h"
#include "core/dos/dos_name.h"

namespace {

// A device code is never reported as the DOS error of the same number: device
// code 4 (a CRC error) is not error 4 (too many open files), nor 12 (general
// failure) error 12 (invalid access code).
TEST(CriticalErrorMapping, DeviceCodeBecomesTheDosErrorOfTheSameFailure) {
    const int16_t cases[][3] = {
        // dos code, recorded device code, reported
        {83, 0, 19}, {83, 1, 20}, {83, 2, 21}, {83, 3, 22}, {83, 4, 23}, {5, 8, 27},
        {83, 12, 31}, {83, 13, 0x10D}, {83, 255, 0x1FF}, {2, NoCriticalError, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(map_critical_error(c[0], c[1]), c[2]) << c[1];
}

TEST(DosName, CutsAppendsAndRefusesEmpty) {
    uint8_t out[DosNameBufferBytes + 8];
    std::string long_name(100, 'n');
    EXPECT_EQ(make_dos_name(reinterpret_cast<const uint8_t*>(long_name.data()), 100, out), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), std::string(79, 'n'));
    EXPECT_EQ(make_dos_name(reinterpret_cast<const uint8_t*>("A B "), 4, out), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "A B ");
    EXPECT_EQ(make_dos_name(reinterpret_cast<const uint8_t*>("x"), 0, out), 3);
    EXPECT_EQ(out[0], 0);
}

TEST(ErrorReason, Texts) {
    const std::pair<int16_t, const char*> cases[] = {
        {2, "file not found"}, {3, "path not found"}, {4, "too many open files"},
        {5, "access denied"},  {32, "sharing violation"}, {12, "DOS error 12"}, {83, "DOS error 83"},
        // the device errors
        {19, "write-protected disk"}, {20, "unknown unit"}, {21, "drive not ready"},
        {22, "unknown command"}, {23, "CRC error"}, {24, "bad request length"}, {25, "seek error"},
        {26, "unknown media type"}, {27, "sector not found"}, {28, "printer out of paper"},
        {29, "write fault"}, {30, "read fault"}, {31, "general failure"},
        {0x10D, "device error 13"}, {0x1FF, "device error 255"},
    };
    for (const auto& [code, text] : cases) {
        uint8_t out[ErrorReasonBytes];
        EXPECT_EQ(std::string(out, out + dos_error_reason(code, out)), text);
    }
}

}  // namespace
