// The simulated PC's state, its set-up for each test and the helpers tests use.
#include "platform/sim/sim_pc.h"

#include <stdlib.h>

#include <fstream>
#include <system_error>

#include "platform/sim/sim_internal.h"

namespace sim {

namespace {

Pc machine;
std::filesystem::path temp_root;

std::filesystem::path make_temp_root() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kesta-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// The temporary folders go when the test program ends.
struct TempCleanup {
    ~TempCleanup() {
        std::error_code ignored;
        if (!temp_root.empty()) std::filesystem::remove_all(temp_root, ignored);
    }
} cleanup;

}  // namespace

Pc& pc() { return machine; }

std::string ExecRecord::TailText() const {
    if (Tail.empty()) return {};
    return std::string(Tail.begin() + 1, Tail.begin() + 1 + Tail[0]);
}

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return text;
}

void reset() {
    std::error_code ignored;
    if (!temp_root.empty()) std::filesystem::remove_all(temp_root, ignored);
    temp_root = make_temp_root();

    Pc& p = machine;
    for (uint16_t& cell : p.Video) cell = BlankCell;
    p.WrongSegmentWrites = 0;
    p.CursorRow = 5;
    p.CursorColumn = 7;
    p.CursorShape = 0x0607;
    p.Mode = {ScreenColumns, 3, 0};
    p.Ega = true;
    p.Blink = true;
    for (uint8_t& byte : p.Bios) byte = 0;
    p.Bios[BiosVideoColumns] = ScreenColumns;
    p.Bios[BiosCrtcPort] = 0xD4;
    p.Bios[BiosCrtcPort + 1] = 0x03;
    p.Bios[BiosRowsMinusOne] = 24;
    p.Bios[BiosKeyboardFlags3] = 0x10;
    p.Keys.clear();
    p.ReadsWithoutKey = 0;
    p.Beeps = 0;
    p.Mouse = {};
    p.Mouse.Vector = {0xC800, 0x0010};
    p.Mouse.VectorByte = 0x55;
    p.Mouse.ResetResult = 0xFFFF;
    p.Mouse.Buttons = 2;
    p.Mouse.StateSize = 0x0140;
    p.Mouse.PointerLevel = -1;

    p.DosMajor = 5;
    p.Drives.clear();
    p.Files.clear();
    p.NextHandle = 5;
    p.CriticalErrors.clear();
    p.CriticalHandlerHolds = 0;
    p.FailNextRead = 0;
    p.Writes = {};
    p.Locks.clear();
    p.AllocationFails = false;
    p.LiveBlocks = 0;
    p.MemoryReleased = false;
    p.Time = {10, 15, 30, 0};
    p.Date = {2000, 3, 7};
    p.CommandTail.clear();
    p.Execs.clear();
    p.Child = nullptr;
    p.OnTimeOfDay = nullptr;
    p.PassesEnded = 0;
    p.ExitCode = -1;
    p.Message.clear();
    p.Log.clear();

    add_drive('C');
    make_directory("C:\\MENU");
    p.CurrentDrive = 'C';
    p.Drives['C'].Directory = "MENU";
    write_file("C:\\COMMAND.COM", {0xCD, 0x20});
    set_environment({"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"});
}

std::filesystem::path add_drive(char letter) {
    std::filesystem::path root = temp_root / std::string(1, letter);
    std::filesystem::create_directories(root);
    machine.Drives[letter] = Drive{root, "", false};
    return root;
}

std::filesystem::path host_path(const std::string& dos_path) {
    std::filesystem::path path = machine.Drives.at(static_cast<char>(toupper(dos_path.at(0)))).Root;
    size_t start = 3;  // after "C:\"
    while (start <= dos_path.size()) {
        size_t end = dos_path.find('\\', start);
        if (end == std::string::npos) end = dos_path.size();
        if (end > start) path /= dos_path.substr(start, end - start);
        start = end + 1;
    }
    return path;
}

void write_file(const std::string& dos_path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path path = host_path(dos_path);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void make_directory(const std::string& dos_path) { std::filesystem::create_directories(host_path(dos_path)); }

void set_environment(const std::vector<std::string>& entries) {
    machine.Environment.clear();
    for (const std::string& entry : entries) {
        machine.Environment.insert(machine.Environment.end(), entry.begin(), entry.end());
        machine.Environment.push_back(0);
    }
    machine.Environment.push_back(0);
}

void set_command_tail(const std::string& tail) { machine.CommandTail.assign(tail.begin(), tail.end()); }

uint8_t character_at(int row, int column) {
    return static_cast<uint8_t>(machine.Video[(row - 1) * ScreenColumns + column - 1] & 0xFF);
}

uint8_t attribute_at(int row, int column) {
    return static_cast<uint8_t>(machine.Video[(row - 1) * ScreenColumns + column - 1] >> 8);
}

std::string row_text(int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(character_at(row, column + i));
    return text;
}

bool cursor_visible() { return (machine.CursorShape & CursorHiddenBit) == 0; }

bool pointer_shown() { return machine.Mouse.PointerLevel == 0; }

int run(const std::function<void()>& body) {
    try {
        body();
    } catch (const Terminated&) {
        return machine.ExitCode;
    }
    return -1;
}

}  // namespace sim
