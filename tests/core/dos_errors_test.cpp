// The portable DOS pieces every non-DOS platform shares for exec and errors:
// the critical-error mapping, the error reasons, and the DOS name of a path.
#include <gtest/gtest.h>

#include <string>

#include "core/error_reason.h"
#include "platform/common/critical_error.h"
#include "platform/common/dos_name.h"

namespace {

TEST(CriticalErrorMapping, RecordedCodeDecides) {
    const int16_t cases[][3] = {
        // dos code, recorded device code, reported
        {83, 1, 21}, {83, 2, 21}, {83, 3, 21}, {83, 4, 4}, {83, 12, 12}, {83, 0, 83}, {2, NoCriticalError, 2},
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
        {5, "access denied"},  {21, "drive not ready"}, {83, "DOS error 83"},
    };
    for (const auto& [code, text] : cases) {
        uint8_t out[ErrorReasonBytes];
        EXPECT_EQ(std::string(out, out + dos_error_reason(code, out)), text);
    }
}

}  // namespace
