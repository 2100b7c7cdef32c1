// The simulated PC that tests run the menu on: console, mouse, drives, clock,
// environment, exec and terminate, all inspectable and settable from a test.
#ifndef KESTA_PLATFORM_SIM_SIM_PC_H
#define KESTA_PLATFORM_SIM_SIM_PC_H

#include <stdint.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/dos_services.h"
#include "core/pc_console.h"

namespace sim {

// The simulated adapter's text screen.
// Its size and blank are the PC console's (core/pc_console.h); video memory
// holds up to 80 x 50 cells (rows set in Bios[84h]).
enum : int {
    MaxScreenRows = 50,
};

struct Key {
    uint8_t Character;
    uint8_t Scan;
};

struct MouseDriver {
    InterruptVector Vector;    // int 33h vector; 0:0 for none
    uint8_t VectorByte;        // byte the vector points at; CFh is a bare iret
    uint16_t ResetResult;      // AX of function 00h: non-zero when installed
    uint16_t Buttons;          // BX of function 00h
    uint16_t StateSize;        // BX of function 15h
    uint16_t Presses[2];       // press counters, left and right; reset when read
    uint16_t X, Y;             // pointer position in virtual pixels
    int PointerLevel;          // the driver's show counter: shown when 0
    int Calls;                 // calls of every function but 00h and 15h
};

// One drive, backed by a host folder; Directory is its current directory in
// DOS form, without drive and leading "\" ("" at the root, "MENU\SUB").
struct Drive {
    std::filesystem::path Root;
    std::string Directory;
    bool NotReady;  // every file call on it raises a critical error (code 2)
};

// What one exec was handed, and whether the interpreter could be loaded.
struct ExecRecord {
    std::string Path;            // up to its zero byte
    std::vector<uint8_t> Tail;   // count byte, text and the 0Dh
    std::array<uint8_t, 37> Fcb1, Fcb2;
    bool Ran;
    bool HandlerHeld;            // a hold stood around the exec (the launch's)
    char Drive;                  // current drive when the child started
    std::string Directory;       // current directory of that drive then
    std::string TailText() const;  // the text between count byte and 0Dh
};

struct OpenFile {
    std::vector<uint8_t> Data;
    size_t Position;
    std::filesystem::path Host;  // the host file behind the handle
    bool Created = false;        // from create_file: Data goes to Host on close
};

// A locked region of a file (function 5Ch), and the handle that holds it;
// a test stands for another process with a handle the sim never gave out.
struct LockedRegion {
    int16_t Owner;
    uint32_t Offset, Length;
};

// Faults and limits of the write functions (create, create-new, attributes,
// lock, write, close, rename, delete), as a test sets them; each FailNext code
// fails the next call of its function once, without touching any file.
struct WriteFaults {
    long DiskFree = -1;            // bytes the disk still takes, -1 no limit
    int16_t FailNextCreate = 0;    // create_file and create_new_file
    int16_t FailNextAttributes = 0;
    int16_t FailNextLock = 0;
    // Every lock_region answers this when it is not 0: 1 is DOS without SHARE
    // (no locks, and files that are open can be deleted), 33 a lock that
    // never comes free.
    int16_t LockAnswer = 0;
    int16_t FailNextWrite = 0;
    int16_t FailNextClose = 0;
    int16_t FailNextRename = 0;
    int16_t FailNextDelete = 0;
    std::vector<std::filesystem::path> Devices;  // host files that open as character devices
    std::vector<std::filesystem::path> ReadOnly; // host files with the read-only attribute
    // The attribute shows (4300h) but create and delete ignore it, as DOSBox
    // does: only a caller that looks at the attribute keeps such a file.
    bool ReadOnlyNotEnforced = false;
};

struct Pc {
    // Console.
    uint16_t Video[ScreenColumns * MaxScreenRows];  // the first ScreenCells are rows 1..25
    int WrongSegmentWrites;        // stores to the segment the adapter does not use
    uint8_t CursorRow, CursorColumn;
    uint16_t CursorShape;          // CH high, CL low; bit 5 of CH hides it
    VideoMode Mode;
    bool Ega;
    bool Blink;                    // attribute bit 7 blinks (int 10h 1003h BL = 1)
    uint8_t Bios[256];             // the BIOS data area, segment 0040h
    std::deque<Key> Keys;
    int ReadsWithoutKey;           // int 16h reads when no key was waiting
    int Beeps;
    MouseDriver Mouse;

    // DOS.
    uint8_t DosMajor;
    std::map<char, Drive> Drives;
    char CurrentDrive;
    std::map<int16_t, OpenFile> Files;
    int16_t NextHandle;
    // Device codes for the next file and directory calls and exec loads, -1 none.
    std::deque<int16_t> CriticalErrors;
    int CriticalHandlerHolds;      // hold_critical_error_handler calls not yet released
    int16_t FailNextRead;          // DOS error for the next read, 0 none
    WriteFaults Writes;
    std::map<std::filesystem::path, std::vector<LockedRegion>> Locks;  // by host file
    bool AllocationFails;
    int LiveBlocks;                // blocks allocated and not yet freed
    bool MemoryReleased;
    DosTime Time;
    DosDate Date;
    std::vector<uint8_t> Environment;
    std::vector<uint8_t> CommandTail;
    std::vector<ExecRecord> Execs;
    std::function<void(const ExecRecord&)> Child;  // runs as the interpreter
    std::function<void()> OnTimeOfDay;  // runs at each time_of_day, before it answers
    int PassesEnded;               // end_pass calls

    // Terminate.
    int ExitCode;                  // -1 until terminate_process ran
    std::string Message;

    // Every service call that shows in what a user sees, in order.
    std::vector<std::string> Log;
};

Pc& pc();

// A fresh PC: colour adapter, enhanced keyboard, a two-button mouse, drive C
// with the current directory C:\MENU, COMSPEC=C:\COMMAND.COM (the file exists),
// 10:15:30 on 03-07-2000, and an empty command tail.
void reset();

// Makes drive letter exist (its folder is created); returns its host folder.
std::filesystem::path add_drive(char letter);

// The host path of a DOS path with drive letter (C:\MENU\1); folders on the way
// are created.
std::filesystem::path host_path(const std::string& dos_path);
void write_file(const std::string& dos_path, const std::vector<uint8_t>& bytes);
void make_directory(const std::string& dos_path);

void set_environment(const std::vector<std::string>& entries);
void set_command_tail(const std::string& tail);

// The text and attribute of the screen, row and column from 1.
uint8_t character_at(int row, int column);
uint8_t attribute_at(int row, int column);
std::string row_text(int row, int column, int count);
bool cursor_visible();
bool pointer_shown();

// Runs body until terminate_process; returns the exit code, or -1 when body
// returned without the program ending.
int run(const std::function<void()>& body);

}  // namespace sim

#endif
