// Fuzzes TALVERN's command line: any arguments. A job is accepted only with the
// numbers it needs in range, and a refusal names no job.
#include <stdint.h>

#include <string>
#include <vector>

#include "companion/invocation.h"
#include "fuzz/fuzz_check.h"

// Input: the arguments, separated by zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    Invocation call = parse_invocation(args);
    FUZZ_CHECK(call.error.empty() != (call.job == Job::None), "either a job or a refusal");
    if (call.job == Job::WriteData) {
        FUZZ_CHECK(call.page >= 1 && call.page <= 999, "a page number names a page file");
        FUZZ_CHECK(call.scan_code >= 1 && call.scan_code <= 255, "a scan code is 1..255");
    }

    // The bounded numbers: digits only, within their bounds, and the value the
    // digits spell.
    const std::string& text = args[0];
    int value = parse_bounded_number(text, 1, 999);
    if (value >= 0) {
        FUZZ_CHECK(value >= 1 && value <= 999, "within the bounds");
        FUZZ_CHECK(text.find_first_not_of("0123456789") == std::string::npos, "digits only");
        size_t first = text.find_first_not_of('0');
        FUZZ_CHECK(first != std::string::npos && text.substr(first) == std::to_string(value), "the value spelt");
    }
    return 0;
}
