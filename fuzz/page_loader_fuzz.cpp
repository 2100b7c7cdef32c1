// Fuzzes the page loader on the simulated PC with page files of any size and
// content, then launches one of the loaded entries: its 30-byte directory and
// command fields go to the drive change, the directory change and the exec.
#include <stdint.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/menu_state.h"
#include "core/start_up.h"
#include "core/text.h"
#include "fuzz/fuzz_check.h"
#include "core/pages/page_loader.h"
#include "core/pc_keys.h"
#include "platform/sim/sim_pc.h"

namespace {

bool all_zero(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Every call that ends a pass or a load leaves the machine as the next input
// expects it: no open files, no records, the pointer shown as after enter_menu.
void tidy_machine() {
    sim::Pc& pc = sim::pc();
    pc.Files.clear();
    pc.Log.clear();
    pc.Execs.clear();
    pc.Keys.clear();
    pc.ExitCode = -1;
    pc.Message.clear();
    pc.CurrentDrive = 'C';
    pc.Drives['C'].Directory = "MENU";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::reset();
    menu = MenuState{};
    // A blank screen in attribute 7, canonically packed and padded to 548 bytes.
    std::vector<uint8_t> screen(PackedScreenBytes, 0);
    size_t at = 0;
    for (uint8_t value : {uint8_t{0x20}, uint8_t{0x07}}) {
        screen[at++] = value;
        for (int i = 0; i < 7; ++i) screen[at++] = 0xFF, screen[at++] = 0xFF;
        screen[at++] = 0xFF, screen[at++] = 0xD6;
    }
    sim::write_file("C:\\MENU\\Screen.VX", screen);
    // Folders for the directory fields to find.
    sim::make_directory("C:\\GAMES");
    sim::make_directory("C:\\A\\B");
    sim::add_drive('D');
    sim::make_directory("D:\\APPS");
    int code = sim::run([] {
        start_up();
        enter_menu();
    });
    FUZZ_CHECK(code == -1, "the menu starts");
    return 0;
}

// Input: two bytes of page number, one byte choosing the file's presence and the
// entry to launch, then the page file's content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int16_t page = static_cast<int16_t>((data[0] | (data[1] << 8)) % LastPage + 1);
    const bool present = (data[2] & 0x80) == 0;
    const int entry = data[2] % 18;  // 0: launch nothing
    const uint8_t* content = data + 3;
    const size_t length = size - 3;

    uint8_t name[6];
    const std::string file_name(reinterpret_cast<const char*>(name), format_number(page, name));
    const std::string dos_path = "C:\\MENU\\" + file_name;
    if (present) sim::write_file(dos_path, std::vector<uint8_t>(content, content + length));

    tidy_machine();
    memset(&menu.MenuTable, 0xEE, sizeof menu.MenuTable);  // what the last page left
    menu.CurrentPage = page;
    menu.DosError = 77;
    int code = sim::run(load_page);
    const uint8_t* table = reinterpret_cast<const uint8_t*>(&menu.MenuTable);

    if (!present) {
        FUZZ_CHECK(code == -1, "an absent page is not an error");
        FUZZ_CHECK(all_zero(table, sizeof menu.MenuTable), "an absent page leaves the table empty");
        FUZZ_CHECK(menu.DosError == 77, "an absent page keeps DosError");
        return 0;
    }
    std::filesystem::remove(sim::host_path(dos_path));
    if (length < PageFileBytes) {
        FUZZ_CHECK(code == 1, "a short page file ends the program");
        FUZZ_CHECK(sim::pc().Message == "kesta: " + file_name + ": holds fewer than 1530 bytes",
                   "a short page file is named with its reason");
        sim::pc().Mouse.PointerLevel = 0;
        return 0;
    }
    FUZZ_CHECK(code == -1, "a full page file loads");
    FUZZ_CHECK(all_zero(table, EntryBytes), "entry 0 stays zero");
    FUZZ_CHECK(memcmp(table + EntryBytes, content, PageFileBytes) == 0, "entries 1..17 are the file's first 1530 bytes");
    FUZZ_CHECK(menu.DosError == 0, "a loaded page clears DosError");
    FUZZ_CHECK(sim::pc().Files.empty(), "the page file is closed");
    if (entry == 0) return 0;

    // Launch the entry with its letter, on one pass of the main loop.
    const MenuEntry& chosen = menu.MenuTable.Entries[entry];
    const std::string command(reinterpret_cast<const char*>(chosen.command), EntryFieldBytes);
    tidy_machine();
    const uint8_t letter = static_cast<uint8_t>('a' + entry - 1);
    sim::pc().Keys.push_back({letter, printable_scan(letter)});
    code = sim::run(run_pass);
    FUZZ_CHECK(code == -1, "a launch returns to the menu");
    FUZZ_CHECK(memcmp(table + EntryBytes, content, PageFileBytes) == 0, "a launch leaves the table alone");
    FUZZ_CHECK(sim::pc().CurrentDrive == 'C' && sim::pc().Drives['C'].Directory == "MENU",
               "the launch returns home");
    FUZZ_CHECK(sim::pc().Files.empty(), "a launch leaves no file open");

    // The command runs exactly when the change to the entry's directory worked.
    const std::vector<std::string>& log = sim::pc().Log;
    bool changed = false, seen = false;
    for (const std::string& line : log) {
        if (line.compare(0, 6, "chdir ") != 0) continue;
        changed = line.size() >= 4 && line.compare(line.size() - 4, 4, " = 0") == 0;
        seen = true;
        break;
    }
    FUZZ_CHECK(seen, "the launch changes to the entry's directory");
    FUZZ_CHECK(sim::pc().Execs.size() == (changed ? 1u : 0u), "one exec after a good directory, none after a bad one");
    if (changed) {
        const sim::ExecRecord& exec = sim::pc().Execs[0];
        FUZZ_CHECK(exec.Path == "C:\\COMMAND.COM", "the interpreter is COMSPEC's");
        std::string text = command;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
        FUZZ_CHECK(exec.TailText() == " /C " + text, "the command goes whole, less the field's padding");
        FUZZ_CHECK(exec.Tail.back() == 0x0D, "the tail ends with 0Dh");
    }
    return 0;
}
