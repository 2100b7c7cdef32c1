// Fuzzes TALVERN's command tail: any bytes. A job is accepted only with the
// numbers it needs in range, and a refusal names no job.
#include <stdint.h>

#include <string>

#include "companion/jobs/command_line.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int16_t length = static_cast<int16_t>(size < 126 ? size : 126);
    TalvernCall call = parse_talvern_tail(data, length);
    FUZZ_CHECK((call.Refusal == nullptr) != (call.Job == JobNone), "either a job or a refusal");
    if (call.Job == JobWriteData) {
        FUZZ_CHECK(call.Page >= 1 && call.Page <= 999, "a page number names a page file");
        FUZZ_CHECK(call.ScanCode >= 1 && call.ScanCode <= 255, "a scan code is 1..255");
    }
    // The bounded numbers: digits only, within their bounds, and the value the
    // digits spell.
    int16_t value = parse_bounded_number(data, length, 1, 999);
    if (value >= 0) {
        std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        FUZZ_CHECK(value >= 1 && value <= 999, "within the bounds");
        FUZZ_CHECK(text.find_first_not_of("0123456789") == std::string::npos, "digits only");
        size_t first = text.find_first_not_of('0');
        FUZZ_CHECK(first != std::string::npos && text.substr(first) == std::to_string(value), "the value spelt");
    }
    return 0;
}
