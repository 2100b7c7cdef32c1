// A headless DOSBox run on a folder of its own, and readers for what the DOS helpers leave there.
#ifndef KESTA_TESTS_DOS_DOSBOX_MACHINE_H
#define KESTA_TESTS_DOS_DOSBOX_MACHINE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dosbox {

// A 4000-byte dump of the 80 x 25 text screen; rows and columns from 1.
struct Screen {
    std::vector<uint8_t> Bytes;
    uint8_t character(int row, int column) const;
    uint8_t attribute(int row, int column) const;
    uint16_t cell(int row, int column) const;
    // The characters of row from column on, count of them.
    std::string text(int row, int column, int count) const;
};

// One call of RECORD.COM (page entry or TALVERN.EXE stand-in).
struct Record {
    std::string Name;       // the program's path
    std::string Tail;       // its command tail
    std::string Directory;  // current drive and directory, e.g. C:\MENU
    long Free = 0;          // paragraphs DOS gave it
    std::string Video;      // BIOS mode/columns/rows/page, e.g. 3/80/25/0
    uint16_t Cursor = 0;    // cursor shape from int 10h 03h (CH high, CL low)
    uint8_t ModeSelect = 0; // BIOS data byte 0040:0065; bit 5 set: bit 7 blinks
    uint8_t ModeControl = 0;  // VGA attribute register 10h; bit 3 set: bit 7 blinks
    std::string Fcb1, Fcb2; // drive byte and name as parsed, e.g. "0[HELLO   TXT]"
    bool BreakPending = false;  // the BIOS's Ctrl-Break bit was set when it started
};

// A folder mounted as C: with KESTA.COM and the helpers in its root.
class Machine {
public:
    explicit Machine(const std::string& name);
    const std::filesystem::path& folder() const { return folder_; }

    void add_file(const std::string& dos_path, const std::vector<uint8_t>& bytes) const;
    void add_directory(const std::string& dos_path) const;
    // Puts a copy of RECORD.COM under dos_path (e.g. "TALVERN.EXE", "APPS\\RECORD.COM").
    void add_recorder(const std::string& dos_path) const;
    // Puts the real companion (the build's TALVERN.EXE) under dos_path.
    void add_companion(const std::string& dos_path = "TALVERN.EXE") const;

    // The processor DOSBox emulates ([cpu] cputype: auto, 386, 386_slow,
    // 386_prefetch, 486_slow, pentium_slow); runs use the normal core with it.
    void set_cpu_type(const std::string& type) { cpu_type_ = type; }

    // Runs the commands in DOSBox (after mounting and C:) and then exits; false
    // when DOSBox did not finish within the time limit.
    bool run(const std::vector<std::string>& commands, int timeout_seconds = 30) const;

    // Stuffs keys (STUFFKEY syntax), starts KESTA with args in directory, and
    // records the errorlevel and the screen that KESTA leaves (dumped by a last
    // RECORD run, which also logs a line). Returns the errorlevel, or -1.
    int run_menu(const std::string& keys, const std::string& args = "",
                 const std::string& directory = "\\") const;

    bool exists(const std::string& dos_path) const;
    std::vector<uint8_t> read(const std::string& dos_path) const;
    Screen screen(int number) const;  // SCRnn.BIN, in the order RECORD wrote them
    int screen_count() const;
    std::vector<Record> records() const;  // RECORD.LOG
    // SNAPn.BIN from "SNAPTSR /W", n from 1; count: how many there are.
    Screen snapshot(int number) const;
    int snapshot_count() const;

private:
    std::filesystem::path host_path(const std::string& dos_path) const;
    std::filesystem::path folder_;
    std::string cpu_type_;
};

// Where the DOS programs were built (set by CMake).
std::filesystem::path build_folder();

}  // namespace dosbox

#endif
