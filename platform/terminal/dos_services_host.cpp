// The DOS services on the host: files through the drive table, clock, memory, exec and exit.
#include "platform/dos_services.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/common/parse_name.h"
#include "platform/pc_console.h"
#include "platform/terminal/dos_errors.h"
#include "platform/terminal/drives.h"
#include "platform/terminal/exec_request.h"
#include "platform/terminal/host_environment.h"
#include "platform/terminal/host_platform.h"
#include "codepage/cp437_text.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/terminal_screen.h"
#include "platform/terminal/terminal_wait.h"

extern char** environ;

namespace {

struct HostDos {
    DriveTable Drives;
    std::vector<uint8_t> Environment;  // name=value entries, each ended by a zero byte, then one more
    std::string Tail;                  // the arguments joined by blanks, in code page 437
    bool OpenHandles[1024];            // handles this layer gave out
};

HostDos dos;

int16_t open_host(const uint8_t* name, int16_t length, int* fd) {
    HostPath path;
    int16_t error = resolve_dos_path(dos.Drives, name, length, PathKind::File, &path);
    if (error != 0) return error;
    // Non-blocking so that a fifo cannot hang the open; regular files ignore it.
    int opened = open(path.Host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) return dos_error_from_errno(errno);
    struct stat info;
    if (fstat(opened, &info) != 0 || S_ISDIR(info.st_mode)) {  // DOS opens no folder as a file
        close(opened);
        return DosAccessDenied;
    }
    if (opened >= static_cast<int>(sizeof dos.OpenHandles)) {
        close(opened);
        return DosTooManyOpenFiles;
    }
    *fd = opened;
    return 0;
}

}  // namespace

// Ends kesta before the terminal is taken over, with a line that says why.
[[noreturn]] void fail_at_start(const std::string& why) {
    fprintf(stderr, "kesta: %s\n", why.c_str());
    exit(1);
}

void host_dos_start(int argc, char** argv) {
    set_up_drives(&dos.Drives, getenv("KESTA_DRIVES"));
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr)
        fail_at_start(std::string("cannot read the name of the current folder (") + strerror(errno) + ")");
    char home = choose_home(&dos.Drives, cwd);
    if (home == 0)
        fail_at_start(std::string("no drive letter is free for the current folder ") + cwd +
                      " (KESTA_DRIVES takes them all)");
    free(cwd);
    EnvironmentBlock block = build_environment_block(environ, kesta_cmd_beside_program());
    if (block.Cut)
        fprintf(stderr, "kesta: the environment is longer than 64 KB; the variables that did not fit were left out\n");
    if (block.ComspecUnspellable)
        fprintf(stderr, "kesta: COMSPEC has a character code page 437 cannot spell; programs may not start\n");
    dos.Environment = std::move(block.Bytes);
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    std::string spelt;
    if (!utf8_name_to_cp437(joined, &spelt)) {
        spelt.clear();  // an argument with a character DOS cannot spell: keep what it can
        for (char c : joined) spelt += (static_cast<uint8_t>(c) < 0x80) ? c : '?';
    }
    dos.Tail = spelt.substr(0, 126);
}

uint8_t dos_version_major() { return 5; }

bool file_present(const uint8_t* name, int16_t length) {
    int fd;
    if (open_host(name, length, &fd) != 0) return false;
    close(fd);
    return true;
}

int16_t open_for_reading(const uint8_t* name, int16_t length, uint8_t, int16_t* handle) {
    int fd;
    int16_t error = open_host(name, length, &fd);
    if (error != 0) return error;
    dos.OpenHandles[fd] = true;
    *handle = static_cast<int16_t>(fd);
    return 0;
}

int16_t read_block(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t* bytes_read) {
    *bytes_read = 0;
    if (handle < 0 || handle >= static_cast<int16_t>(sizeof dos.OpenHandles) || !dos.OpenHandles[handle])
        return DosInvalidHandle;
    uint16_t total = 0;
    while (total < count) {
        ssize_t n = read(handle, buffer + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *bytes_read = total;
            return dos_error_from_errno(errno);
        }
        if (n == 0) break;
        total = static_cast<uint16_t>(total + n);
    }
    *bytes_read = total;
    return 0;
}

void close_handle(int16_t handle) {
    if (handle < 0 || handle >= static_cast<int16_t>(sizeof dos.OpenHandles) || !dos.OpenHandles[handle])
        return;
    dos.OpenHandles[handle] = false;
    close(handle);
}

uint8_t current_drive_letter() { return static_cast<uint8_t>('A' + dos.Drives.Default); }

int16_t current_directory(uint8_t* buffer) {
    const std::string& directory = dos.Drives.Directory[dos.Drives.Default];
    size_t length = directory.size() < 63 ? directory.size() : 63;
    memcpy(buffer, directory.data(), length);
    buffer[length] = 0;
    return static_cast<int16_t>(length);
}

void select_drive(uint8_t drive_number) {
    if (drive_number < DriveCount && !dos.Drives.Root[drive_number].empty())
        dos.Drives.Default = drive_number;
}

int16_t change_directory(const uint8_t* path, int16_t length) {
    if (length <= 0) return DosPathNotFound;
    return change_drive_directory(&dos.Drives, path, length);
}

DosTime time_of_day() {
    terminal_wait_for_tick();
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    terminal_last_second = local.tm_sec;
    return DosTime{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_usec / 10000)};
}

DosDate current_date() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return DosDate{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                   static_cast<uint8_t>(local.tm_mday)};
}

void release_unused_memory() {}  // the host gives memory to children as they ask

void* allocate_paragraphs(uint16_t paragraphs) { return calloc(paragraphs, 16); }

void free_paragraphs(void* block) { free(block); }

InterruptVector get_interrupt_vector(uint8_t number) {
    InterruptVector vector{0, 0};
    if (number == MouseInterrupt) host_mouse_vector(&vector.Segment, &vector.Offset);
    return vector;
}

const uint8_t* parse_file_name(const uint8_t* text, uint8_t* fcb) { return parse_name_portable(text, fcb); }

int16_t execute_program(const uint8_t* path, const uint8_t* tail, const uint8_t*, const uint8_t*) {
    std::string program;
    int16_t error = exec_program_path(dos.Drives, path, &program);
    if (error != 0) return error;
    struct stat info;
    if (stat(program.c_str(), &info) != 0) return dos_error_from_errno(errno);
    if (!S_ISREG(info.st_mode) || access(program.c_str(), X_OK) != 0) return DosAccessDenied;
    std::vector<std::string> arguments = exec_arguments(program, tail);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    const std::string directory = dos.Drives.HostDirectory[dos.Drives.Default];

    int failure = run_child(program.c_str(), argv.data(), directory.c_str());
    return failure != 0 ? dos_error_from_errno(failure) : 0;
}

void terminate_process(uint8_t exit_code, const uint8_t* message, int16_t length) {
    terminal_close();
    if (message != nullptr && length > 0) {
        // Glyphs in UTF-8; elsewhere plain ASCII, since an 8-bit terminal takes
        // the bytes of UTF-8 for control codes.
        std::string line;
        if (terminal.Utf8) {
            line = cp437_text_to_utf8(message, static_cast<size_t>(length), NulGlyph::Blank);
        } else {
            for (int16_t i = 0; i < length; ++i)
                line += (message[i] >= 0x20 && message[i] < 0x7F) ? static_cast<char>(message[i]) : '?';
        }
        line += '\n';
        fputs(line.c_str(), stderr);
    }
    fflush(stderr);
    exit(exit_code);
}

int16_t command_tail(uint8_t* buffer) {
    memcpy(buffer, dos.Tail.data(), dos.Tail.size());
    return static_cast<int16_t>(dos.Tail.size());
}

uint8_t environment_byte(uint16_t index) {
    return index < dos.Environment.size() ? dos.Environment[index] : 0;
}
