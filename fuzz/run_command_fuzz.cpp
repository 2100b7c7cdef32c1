// Fuzzes run_command on the simulated PC: any command of 0..129 bytes with a
// COMSPEC of any length. What fits in the 384-byte area runs with the exact
// tail (the command less its trailing blanks and zero bytes); what does not is refused; nothing overflows. The tail then goes through
// the terminal platform's conversion to the interpreter's arguments.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "core/launch/command.h"
#include "platform/sim/sim_pc.h"
#include "platform/host/exec_request.h"
#include "codepage/cp437_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::reset();
    return 0;
}

// Input: two bytes of COMSPEC length (0..459), one byte of command length
// (0..129), then the command's bytes and COMSPEC's, continued with 'A' when the
// input runs out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int comspec_length = (data[0] | (data[1] << 8)) % 460;
    const int command_length = data[2] % 130;
    size_t at = 3;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 'A'; };

    // The command sits at the end of a heap block of its exact length, so that
    // a read past it is an AddressSanitizer report.
    uint8_t* command = new uint8_t[command_length > 0 ? command_length : 1];
    for (int i = 0; i < command_length; ++i) command[i] = next();
    std::string comspec;
    for (int i = 0; i < comspec_length; ++i) {
        uint8_t b = next();
        comspec += static_cast<char>(b == 0 ? 'Z' : b);  // a zero byte would end the entry
    }
    sim::set_environment({"PATH=C:\\DOS", "COMSPEC=" + comspec});
    sim::pc().Execs.clear();
    sim::pc().Log.clear();

    run_command(command, static_cast<int16_t>(command_length));

    // Blanks and zero bytes at the end are padding and stay out of the tail.
    int text_length = command_length;
    while (text_length > 0 && (command[text_length - 1] == ' ' || command[text_length - 1] == 0)) --text_length;
    const int tail_bytes = command_length == 0 ? 2 : text_length + 6;
    const bool fits = command_length <= MaxCommandBytes && comspec_length + 1 + tail_bytes <= ExecAreaBytes;
    FUZZ_CHECK(sim::pc().Execs.size() == (fits ? 1u : 0u), "runs exactly what fits in the area");
    if (fits) {
        const sim::ExecRecord& exec = sim::pc().Execs[0];
        FUZZ_CHECK(exec.Path == comspec, "the interpreter path is COMSPEC's value unchanged");
        std::vector<uint8_t> tail;
        if (command_length == 0) {
            tail = {0x00, 0x0D};
        } else {
            tail = {static_cast<uint8_t>(text_length + 4), ' ', '/', 'C', ' '};
            tail.insert(tail.end(), command, command + text_length);
            tail.push_back(0x0D);
        }
        FUZZ_CHECK(exec.Tail == tail, "the tail is count, \" /C \", the command without its padding and 0Dh");
        for (const auto* fcb : {&exec.Fcb1, &exec.Fcb2}) {
            FUZZ_CHECK((*fcb)[0] <= 26, "an FCB drive byte names A..Z or the default");
            for (int i = 1; i <= 11; ++i) {
                uint8_t b = (*fcb)[i];
                FUZZ_CHECK(!(b >= 'a' && b <= 'z'), "FCB names are upper case");
                if (command_length == 0) FUZZ_CHECK(b == ' ', "an empty command leaves the FCBs blank");
            }
            for (int i = 12; i < 37; ++i) FUZZ_CHECK((*fcb)[i] == 0, "the rest of an FCB stays zero");
        }

        // The terminal hands the command to the interpreter as one "/C" argument,
        // up to its first zero byte, without the padding.
        std::vector<std::string> args = exec_arguments("/bin/kesta-cmd", tail.data());
        if (command_length == 0) {
            FUZZ_CHECK(args.size() == 1, "an empty tail gives the interpreter alone");
        } else {
            int text = 0;
            while (text < text_length && command[text] != 0) ++text;
            FUZZ_CHECK(args.size() == 3 && args[1] == "/C", "a command goes after /C");
            FUZZ_CHECK(args[2] == cp437_name_to_utf8(command, text), "the command reaches the interpreter whole");
        }
    }
    delete[] command;
    return 0;
}
