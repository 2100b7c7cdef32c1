// Fuzzes what TALVERN reads from outside: the messages file's bytes laid out
// into screens, and the editor's keys and clicks on the simulated PC, which
// must end (the input ends with Esc keys) and leave either the old page or a
// whole new one of exactly 1530 bytes.
#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "companion/jobs/field_edit.h"
#include "companion/jobs/message_layout.h"
#include "companion/jobs/talvern.h"
#include "fuzz/fuzz_check.h"
#include "platform/sim/sim_pc.h"

namespace {

// Input: byte 0 picks the part. Messages: the rest is the file. Editor: byte 1
// the scan code (F2, F3 or F4), then three bytes per event: a kind (bit 7 set:
// a click, at row byte 2 % 25 + 1), a character, a scan code.
void fuzz_messages(const uint8_t* data, size_t size) {
    MessageScreen screen;
    message_screen_begin(screen);
    size_t taken = 0, screens = 1;
    for (size_t i = 0; i < size; ++i) {
        if (!message_screen_add(screen, data[i])) {
            FUZZ_CHECK(screen.Full, "a refused byte means a full screen");
            FUZZ_CHECK(i > taken || screens == 1, "each screen takes at least one byte");
            taken = i;
            ++screens;
            message_screen_begin(screen);
            FUZZ_CHECK(message_screen_add(screen, data[i]), "an empty screen takes any byte");
        }
        FUZZ_CHECK(screen.Row <= MessageRows && screen.Column < MessageColumns, "the position stays on the screen");
    }
    message_screen_end(screen);
}

void fuzz_editor(const uint8_t* data, size_t size) {
    sim::reset();
    const uint8_t scans[3] = {0x3C, 0x3D, 0x3E};
    uint8_t scan = size > 1 ? scans[data[1] % 3] : 0x3C;
    std::vector<uint8_t> old(1530);
    for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7);
    sim::write_file("C:\\MENU\\1", old);
    size_t at = 2;
    // Clicks are handed out one per wait, keys all at once.
    std::vector<std::pair<uint16_t, uint16_t>> clicks;
    for (; at + 2 < size; at += 3) {
        if (data[at] & 0x80) clicks.push_back({static_cast<uint16_t>(8 * (data[at + 2] % 80)),
                                               static_cast<uint16_t>(8 * (data[at + 1] % 25))});
        else sim::pc().Keys.push_back({data[at + 1], data[at + 2]});
    }
    for (int i = 0; i < 8; ++i) sim::pc().Keys.push_back({0x1B, 0x01});
    for (int i = 0; i < 4; ++i) sim::pc().Keys.push_back({' ', 0x39});
    size_t next_click = 0;
    long ticks = 0;
    sim::pc().OnTimeOfDay = [&] {
        FUZZ_CHECK(++ticks < 100000, "the editor ends once the keys are used up");
        if (next_click < clicks.size()) {
            sim::pc().Mouse.X = clicks[next_click].first;
            sim::pc().Mouse.Y = clicks[next_click].second;
            sim::pc().Mouse.Presses[0] = 1;
            ++next_click;
        }
    };
    std::string tail = " 1 " + std::to_string(scan) + "/writedata";
    sim::set_command_tail(tail);
    int status = sim::run([] { run_talvern("TALVERN"); });
    FUZZ_CHECK(status == 0 || status == 1, "the editor ends with status 0 or 1");
    std::ifstream in(sim::host_path("C:\\MENU\\1"), std::ios::binary);
    std::vector<uint8_t> now((std::istreambuf_iterator<char>(in)), {});
    FUZZ_CHECK(now.size() == 1530, "the page is whole");
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(sim::host_path("C:\\MENU"))) (void)e, ++entries;
    FUZZ_CHECK(entries == 1, "no temporary file is left");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) fuzz_messages(data + 1, size - 1);
    else fuzz_editor(data, size);
    return 0;
}
