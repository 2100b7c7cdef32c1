// DOSBox runs for the DOS tests: one mounted folder per test, a generated config, a time limit.
#include "tests/dos/dosbox_machine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace dosbox {

uint8_t Screen::character(int row, int column) const {
    return Bytes.at(static_cast<size_t>(((row - 1) * 80 + column - 1) * 2));
}
uint8_t Screen::attribute(int row, int column) const {
    return Bytes.at(static_cast<size_t>(((row - 1) * 80 + column - 1) * 2 + 1));
}
uint16_t Screen::cell(int row, int column) const {
    return static_cast<uint16_t>(character(row, column) | attribute(row, column) << 8);
}
std::string Screen::text(int row, int column, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) {
        int index = (row - 1) * 80 + column - 1 + i;
        out.push_back(static_cast<char>(Bytes.at(static_cast<size_t>(index * 2))));
    }
    return out;
}

fs::path build_folder() { return fs::path(KESTA_DOS_BUILD_DIR); }

Machine::Machine(const std::string& name) {
    folder_ = build_folder() / "tests" / "dos" / "runs" / name;
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "C");
    fs::copy_file(KESTA_DOS_COM_FILE, folder_ / "C" / "KESTA.COM");
    for (const char* helper : {"RECORD.COM", "STUFFKEY.COM", "DOSCHECK.COM", "SETSTRAT.COM", "PARSENAM.COM",
                               "LATEKEYS.COM", "KEEPTSR.COM", "SETMODE.COM", "PATHCASE.COM", "SNAPTSR.COM",
                               "FILESVC.COM", "NOSTATE.COM", "CRITTSR.COM", "CPUCHECK.COM"}) {
        fs::copy_file(fs::path(KESTA_DOS_HELPER_DIR) / helper, folder_ / "C" / helper);
    }
}

fs::path Machine::host_path(const std::string& dos_path) const {
    std::string path = dos_path;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    while (!path.empty() && path[0] == '/') path.erase(0, 1);
    return folder_ / "C" / path;
}

void Machine::add_file(const std::string& dos_path, const std::vector<uint8_t>& bytes) const {
    fs::path path = host_path(dos_path);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Machine::add_directory(const std::string& dos_path) const {
    fs::create_directories(host_path(dos_path));
}

void Machine::add_recorder(const std::string& dos_path) const {
    fs::path path = host_path(dos_path);
    fs::create_directories(path.parent_path());
    fs::copy_file(fs::path(KESTA_DOS_HELPER_DIR) / "RECORD.COM", path,
                  fs::copy_options::overwrite_existing);
}

void Machine::add_companion(const std::string& dos_path) const {
    fs::path path = host_path(dos_path);
    fs::create_directories(path.parent_path());
    fs::copy_file(KESTA_DOS_TALVERN_FILE, path, fs::copy_options::overwrite_existing);
}

bool Machine::run(const std::vector<std::string>& commands, int timeout_seconds) const {
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
        throw std::runtime_error("dosbox is not on PATH (Debian package dosbox)");
    }
    fs::path conf = folder_ / "dosbox.conf";
    {
        std::ofstream out(conf);
        out << "[sdl]\noutput=surface\n"
               "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
            << (cpu_type_.empty() ? "[cpu]\ncore=auto\n" : "[cpu]\ncore=normal\ncputype=" + cpu_type_ + "\n")
            << "cycles=max\n"
               "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
               "[autoexec]\n"
            << "mount c \"" << (folder_ / "C").string() << "\"\nc:\n@echo off\n";
        for (const std::string& command : commands) out << command << "\n";
        out << "exit\n";
    }
    std::string command = "cd '" + folder_.string() +
                          "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
                          std::to_string(timeout_seconds) + " dosbox -conf '" + conf.string() +
                          "' > dosbox.log 2>&1";
    return std::system(command.c_str()) == 0;
}

int Machine::run_menu(const std::string& keys, const std::string& args,
                      const std::string& directory) const {
    add_file("KEYS.TXT", std::vector<uint8_t>(keys.begin(), keys.end()));
    // The shell opens the file of a redirection even when the IF is false, so
    // each level has a file of its own, empty unless that level was reached.
    bool finished = run({
        "CLS",
        "STUFFKEY /B @C:\\KEYS.TXT > C:\\STUFFKEY.TXT",
        "cd " + directory,
        "C:\\KESTA" + args,
        "IF ERRORLEVEL 0 ECHO reached >C:\\EL0.TXT",
        "IF ERRORLEVEL 1 ECHO reached >C:\\EL1.TXT",
        "IF ERRORLEVEL 2 ECHO reached >C:\\EL2.TXT",
        "C:\\RECORD after",
    });
    if (!finished) return -1;
    int level = -1;
    for (int n = 0; n <= 2; ++n) {
        if (!read("EL" + std::to_string(n) + ".TXT").empty()) level = n;
    }
    return level;
}

bool Machine::exists(const std::string& dos_path) const { return fs::exists(host_path(dos_path)); }

std::vector<uint8_t> Machine::read(const std::string& dos_path) const {
    std::ifstream in(host_path(dos_path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Screen Machine::screen(int number) const {
    char name[16];
    std::snprintf(name, sizeof name, "SCR%02d.BIN", number);
    Screen screen{read(name)};
    if (screen.Bytes.size() != 4000) {
        throw std::runtime_error(std::string("no 4000-byte screen dump ") + name);
    }
    return screen;
}

int Machine::screen_count() const {
    int n = 0;
    while (n < 100) {
        char name[16];
        std::snprintf(name, sizeof name, "SCR%02d.BIN", n);
        if (!exists(name)) break;
        ++n;
    }
    return n;
}

Screen Machine::snapshot(int number) const {
    std::string name = "SNAP" + std::to_string(number) + ".BIN";
    Screen screen{read(name)};
    if (screen.Bytes.size() != 4000) throw std::runtime_error("no 4000-byte snapshot " + name);
    return screen;
}

int Machine::snapshot_count() const {
    int n = 0;
    while (n < 8 && exists("SNAP" + std::to_string(n + 1) + ".BIN")) ++n;
    return n;
}

std::vector<Record> Machine::records() const {
    std::vector<Record> out;
    std::vector<uint8_t> bytes = read("RECORD.LOG");
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Record record;
        size_t name = line.find("NAME="), tail = line.find(" TAIL=["), dir = line.rfind("] DIR=");
        size_t free = line.rfind(" FREE="), video = line.rfind(" VIDEO="), pending = line.rfind(" BREAK=");
        size_t cursor = line.rfind(" CURSOR="), msr = line.rfind(" MSR="), atc = line.rfind(" ATC=");
        size_t fcb1 = line.rfind(" FCB1="), fcb2 = line.rfind(" FCB2=");
        if (name != 0 || tail == std::string::npos || dir == std::string::npos ||
            free == std::string::npos || video == std::string::npos || video < free ||
            cursor == std::string::npos || cursor < video || msr == std::string::npos ||
            msr < cursor || atc == std::string::npos || atc < msr ||
            fcb1 == std::string::npos || fcb2 == std::string::npos || fcb1 < atc || fcb2 < fcb1 ||
            pending == std::string::npos || pending < fcb2) {
            throw std::runtime_error("bad RECORD.LOG line: " + line);
        }
        record.Name = line.substr(5, tail - 5);
        record.Tail = line.substr(tail + 7, dir - tail - 7);
        record.Directory = line.substr(dir + 6, free - dir - 6);
        record.Free = std::stol(line.substr(free + 6, video - free - 6));
        record.Video = line.substr(video + 7, cursor - video - 7);
        record.Cursor = static_cast<uint16_t>(std::stoul(line.substr(cursor + 8, 4), nullptr, 16));
        record.ModeSelect = static_cast<uint8_t>(std::stoul(line.substr(msr + 5, 2), nullptr, 16));
        record.ModeControl = static_cast<uint8_t>(std::stoul(line.substr(atc + 5, 2), nullptr, 16));
        record.Fcb1 = line.substr(fcb1 + 6, fcb2 - fcb1 - 6);
        record.Fcb2 = line.substr(fcb2 + 6, pending - fcb2 - 6);
        record.BreakPending = line.substr(pending + 7) == "1";
        out.push_back(record);
    }
    return out;
}

}  // namespace dosbox
