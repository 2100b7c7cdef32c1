// DOS services the menu relies on: files, directories, drives, clock, memory, exec, exit.
//
// The core reaches DOS only through these declarations. Each platform folder
// (sim/, terminal/, dos/) supplies one definition of every operation here.
//
// Conventions shared by every operation:
// - Names and paths are counted byte strings in code page 437. They go to DOS as
//   their bytes unchanged, cut to 79 bytes, with a zero byte appended; a name of
//   length 0 fails with DOS error 3 without reaching DOS (see dos_name.h).
// - An operation that can fail returns a DOS error code: 0 for success, else the
//   code DOS reports, or after a critical error the code of its device error
//   (19 + the device code: 19 write-protected disk .. 31 general failure; see
//   core/dos/critical_error.h).
// - The file and directory operations (file_present, open_for_reading, read_block,
//   close_handle, current_directory, select_drive, change_directory) run with the
//   platform's critical-error handler in place, so the user is never prompted.
#ifndef KESTA_PLATFORM_DOS_SERVICES_H
#define KESTA_PLATFORM_DOS_SERVICES_H

#include <stdint.h>

// Open modes of function 3Dh.
enum : uint8_t {
    OpenReadCompatibility = 0x00,  // read only, compatibility sharing
    OpenReadDenyNone = 0x40,       // read only, deny none (DOS 3 and later)
    OpenReadWriteDenyNone = 0x42,  // read and write, deny none (DOS 3 and later)
};

struct DosTime {
    uint8_t Hour;        // 0..23
    uint8_t Minute;      // 0..59
    uint8_t Second;      // 0..59
    uint8_t Hundredths;  // 0..99
};

struct DosDate {
    uint16_t Year;  // 1980..2099
    uint8_t Month;  // 1..12
    uint8_t Day;    // 1..31
};

// Function 30h: the major version number (5 for DOS 5.0).
uint8_t dos_version_major();

// Functions 3Dh and 3Eh: true when the file opens for reading; it is closed at
// once. Mode 40h (read, deny none) from DOS 3 on, 00h before.
bool file_present(const uint8_t* name, int16_t length);

// Function 3Dh with the given mode. On success *handle receives the handle.
// Despite the name, OpenReadWriteDenyNone opens the file for writing as well
// (the handle a region lock needs).
int16_t open_for_reading(const uint8_t* name, int16_t length, uint8_t mode, int16_t* handle);

// Function 3Fh: reads up to count bytes; *bytes_read receives how many came.
// Returns the DOS error code; a short read is not an error here (the caller
// compares *bytes_read with count).
int16_t read_block(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t* bytes_read);

// Function 3Eh. Its outcome is never looked at.
void close_handle(int16_t handle);

// Function 19h: 'A' plus the default drive's number.
uint8_t current_drive_letter();

// Function 47h with drive 0 (the default drive): the current directory without
// drive and leading "\", at most 64 bytes with its terminating zero, into buffer
// (64 bytes). Returns the length before the zero byte, or 0 on failure; a
// platform that finds a longer directory stores 63 bytes and returns its length.
int16_t current_directory(uint8_t* buffer);

// Function 0Eh: makes drive_number (0 = A) the default drive. A number that
// names no drive leaves the default drive as it was.
void select_drive(uint8_t drive_number);

// Function 3Bh: the path, trailing blanks included. It goes to the directory that
// the text before trailing blanks or a zero byte names; a path that begins with a
// zero byte fails.
int16_t change_directory(const uint8_t* path, int16_t length);

// Functions 2Ch and 2Ah. Neither waits: a pass's wait is end_pass (pc_console.h).
DosTime time_of_day();
DosDate current_date();

// Function 4Ah at start-up: cuts this program's memory block down to its own
// code, data and stack, so that the programs it starts find the rest free.
void release_unused_memory();

// Functions 48h and 49h. allocate_paragraphs gives a block of paragraphs * 16
// bytes that the core can address with a plain pointer, or null when there is
// none. free_paragraphs takes back what allocate_paragraphs gave.
void* allocate_paragraphs(uint16_t paragraphs);
void free_paragraphs(void* block);

// A far address as function 35h returns it.
struct InterruptVector {
    uint16_t Segment;
    uint16_t Offset;
};

// Function 35h.
InterruptVector get_interrupt_vector(uint8_t number);

// A file control block as functions 29h and 4B00h take it.
enum : int16_t {
    FcbBytes = 37,  // drive byte, 8-byte name, 3-byte extension, the rest
};

// Function 29h with AL = 01h (skip leading separators): parses one file name
// from text into the 37-byte FCB and returns the address where parsing stopped.
// text must hold a terminator (a 0Dh at the latest).
const uint8_t* parse_file_name(const uint8_t* text, uint8_t* fcb);

// Function 4B00h, load and execute, with environment segment 0 (the child gets a
// copy of this program's environment). path ends with a zero byte; tail is in
// DOS command-tail form (count byte, text, 0Dh); fcb1 and fcb2 are 37 bytes each.
// Returns when the child has ended: 0, or the DOS error code when nothing ran.
// The load runs with the critical-error handler in place: a program on a disk
// that is out fails the call (code 21 and the like) without a prompt. The child
// and everything it starts meet their own critical errors as if the menu's
// handler were not there. A Ctrl-Break typed before the call is dropped, so the
// child starts with none pending; one typed while it runs acts on it. The
// registers and segments the program had are back when the call returns,
// whatever DOS left.
int16_t execute_program(const uint8_t* path, const uint8_t* tail, const uint8_t* fcb1,
                        const uint8_t* fcb2);

// From hold_critical_error_handler to release_critical_error_handler the
// critical-error handler stands across every call in between, the exec of a
// child included (its load is answered by the handler, the child's own errors
// are not), instead of only for the length of each file or directory call.
// A launch holds it from the selection of the entry's drive to the return
// home. Holds nest with each other and with the calls' own guards; the
// outermost release puts the handler back that was in place before. A platform
// without critical errors does nothing here.
void hold_critical_error_handler();
void release_critical_error_handler();

// Function 4Ch. Puts the console back as far as the platform can, writes message
// (when length > 0) as one line on the error stream, and ends the process.
[[noreturn]] void terminate_process(uint8_t exit_code, const uint8_t* message, int16_t length);

// Program segment prefix offset 80h: the command tail's text (without the count
// byte and the closing 0Dh) into buffer (127 bytes). Returns its length.
int16_t command_tail(uint8_t* buffer);

// Program segment prefix offset 2Ch: byte index of this program's environment
// block (name=value entries, each ended by a zero byte, the block by an empty
// entry). An index past the block's end reads as 0.
uint8_t environment_byte(uint16_t index);

// What the companion program needs beyond the menu: files that it writes.
// These run with the critical-error handler in place as well, and each returns
// 0 or the DOS error code.

// Attributes of functions 3Ch, 5Bh and 4300h.
enum : uint16_t {
    FileAttributeNormal = 0x00,
    FileAttributeReadOnly = 0x01,
};

// Function 3Ch: creates the file (or empties an existing one) and opens it for
// reading and writing; *handle receives the handle. An existing read-only file
// fails with code 5 and stays as it was.
int16_t create_file(const uint8_t* name, int16_t length, uint16_t attributes, int16_t* handle);

// Function 5Bh: creates a new file and opens it for reading and writing, as 3Ch
// does, but only when nothing has the name yet: a file or a symbolic link (one
// that leads nowhere included) there fails with code 80 and is left as it was;
// a folder fails too, with 80 or another code (DOSBox answers 2). The caller
// that needs a fresh name tries another one on code 80.
int16_t create_new_file(const uint8_t* name, int16_t length, uint16_t attributes, int16_t* handle);

// Function 4300h: the file's attributes (FileAttributeReadOnly, ...) into
// *attributes. The terminal reports a file that nobody may write as read-only.
int16_t file_attributes(const uint8_t* name, int16_t length, uint16_t* attributes);

// Function 5Ch: locks (AL = 00h) or unlocks (AL = 01h) the bytes offset ..
// offset + length - 1 of an open file against other processes. Neither waits: a
// region that another process holds fails with code 33. Code 1 means the system
// has no locking (DOS without SHARE): the caller goes on without a lock. The
// terminal holds an advisory lock (fcntl), which only other lockers respect;
// a lock needs a handle opened for writing there.
int16_t lock_region(int16_t handle, uint32_t offset, uint32_t length);
int16_t unlock_region(int16_t handle, uint32_t offset, uint32_t length);

// Function 40h: writes count bytes; *bytes_written receives how many went. A
// full disk is not an error here: the call succeeds with fewer bytes written,
// so the caller compares *bytes_written with count.
int16_t write_block(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t* bytes_written);

// Function 3Eh, with its outcome: a file that was written is complete on the
// disk only when this succeeded.
int16_t close_file(int16_t handle);

// Function 56h: gives the file old_name the name new_name, on the same drive
// (else code 17). DOS does not replace: when new_name exists the call fails with
// code 5, and a caller that means to replace deletes it first. The terminal
// renames over an existing file in one step, as its host does, except a
// read-only one (code 5), keeping the old file's mode, and its owner and group
// where it may; a new_name that is a symbolic link of the caller's or root's is
// replaced at the file it points to, so the link stays, while another user's
// link is itself replaced and its target left alone.
int16_t rename_file(const uint8_t* old_name, int16_t old_length, const uint8_t* new_name,
                    int16_t new_length);

// Function 41h: deletes the file. A read-only file fails with code 5.
int16_t delete_file(const uint8_t* name, int16_t length);

// Function 4400h (device information): true when handle is a character device
// (bit 7 of DX) rather than a file on a disk. Readers that want file contents
// refuse devices: a device may never end, or never answer.
bool handle_is_device(int16_t handle);

#endif
