// Fuzzes the page loader over the terminal's own DOS services: the page file is
// resolved through the drive table, opened, read and closed by the host layer,
// in a home folder under /tmp. The fuzzer's bytes become the file, and the kind
// of file is fuzzed too: a regular file, one reached by a symbolic link, none, a
// folder, a fifo with no writer, with a writer that still holds it open, with a
// writer that left, a dangling link, and a process with no descriptor left.
//
// A page that holds 1530 bytes or more loads them byte for byte; a page that
// cannot be opened is empty; anything else ends the program through
// terminate_process with status 1 and a line naming the file. This program
// links its own terminate_process, which returns here by longjmp instead of
// exiting (the real one lives apart, in process_end_host.cpp).
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/menu_state.h"
#include "core/text.h"
#include "fuzz/fuzz_check.h"
#include "core/pages/page_loader.h"
#include "core/dos_services.h"
#include "platform/terminal/host_platform.h"

namespace {

std::string base;  // the temporary folder: the home and a target for links
std::string home;

jmp_buf ending;
bool may_end = false;
int end_code = -1;
std::string end_message;

enum Kind : uint8_t {
    Regular,
    LinkToFile,
    Absent,
    Folder,
    FifoNoWriter,
    FifoWriterOpen,
    FifoWriterGone,
    DanglingLink,
    NoDescriptors,
    KindCount,
};

bool all_zero(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

void write_file(const std::string& path, const uint8_t* bytes, size_t length) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    FUZZ_CHECK(fd >= 0, "the page file can be written");
    FUZZ_CHECK(write(fd, bytes, length) == static_cast<ssize_t>(length), "the page file is written whole");
    close(fd);
}

// Lowest descriptor number not in use.
int lowest_free_descriptor() {
    int fd = dup(0);
    FUZZ_CHECK(fd >= 0, "a descriptor to spare");
    close(fd);
    return fd;
}

}  // namespace

// The program's ending, as the loader reaches it: recorded, then back to the test.
void terminate_process(uint8_t exit_code, const uint8_t* message, int16_t length) {
    FUZZ_CHECK(may_end, "the program ends only from inside load_page");
    end_code = exit_code;
    end_message.assign(reinterpret_cast<const char*>(message), length > 0 ? length : 0);
    longjmp(ending, 1);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kesta-page-host-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr, "a temporary folder");
    char real[PATH_MAX];
    FUZZ_CHECK(realpath(pattern, real) != nullptr, "the temporary folder has a name");
    base = real;
    home = base + "/home";
    FUZZ_CHECK(mkdir(home.c_str(), 0755) == 0, "the home folder");
    // kesta takes the folder it starts in as its home; the fuzzer's own folder
    // comes back after, since libFuzzer's paths may be relative to it. The DOS
    // services name every file by its absolute host path.
    char* started = getcwd(nullptr, 0);
    FUZZ_CHECK(started != nullptr && chdir(home.c_str()) == 0, "into the home");
    unsetenv("KESTA_DRIVES");  // C: is "/", the home a folder on it
    char program[] = "kesta";
    char* argv[] = {program, nullptr};
    host_dos_start(1, argv);
    FUZZ_CHECK(chdir(started) == 0, "back to the fuzzer's folder");
    free(started);
    atexit([] {
        std::string command = "rm -rf '" + base + "'";
        if (system(command.c_str()) != 0) {}
    });
    return 0;
}

// Input: the kind of file, two bytes of page number, then the file's content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const Kind kind = static_cast<Kind>(data[0] % KindCount);
    const int16_t page = static_cast<int16_t>((data[1] | (data[2] << 8)) % LastPage + 1);
    const uint8_t* content = data + 3;
    size_t length = size - 3;

    uint8_t name[6];
    const std::string file_name(reinterpret_cast<const char*>(name), format_number(page, name));
    const std::string path = home + "/" + file_name;
    const std::string aside = base + "/aside";  // what a link points at
    int held_reader = -1, held_writer = -1;
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit saved = limit;

    switch (kind) {
    case Regular:
    case NoDescriptors: write_file(path, content, length); break;
    case LinkToFile:
        write_file(aside, content, length);
        FUZZ_CHECK(symlink(aside.c_str(), path.c_str()) == 0, "a link");
        break;
    case Absent: length = 0; break;
    case Folder: FUZZ_CHECK(mkdir(path.c_str(), 0755) == 0, "a folder"); break;
    case FifoNoWriter: length = 0; FUZZ_CHECK(mkfifo(path.c_str(), 0644) == 0, "a fifo"); break;
    case FifoWriterOpen:
    case FifoWriterGone: {
        FUZZ_CHECK(mkfifo(path.c_str(), 0644) == 0, "a fifo");
        // Our own reader keeps the pipe and its bytes alive while the loader
        // opens and closes it twice; the writer then stays or leaves.
        held_reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        FUZZ_CHECK(held_reader >= 0, "the fifo opens for reading");
        held_writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        FUZZ_CHECK(held_writer >= 0, "the fifo opens for writing");
        ssize_t written = length > 0 ? write(held_writer, content, length) : 0;
        FUZZ_CHECK(written >= 0 || errno == EAGAIN, "the fifo takes bytes");
        length = written > 0 ? static_cast<size_t>(written) : 0;  // a full pipe takes fewer
        if (kind == FifoWriterGone) close(held_writer), held_writer = -1;
        break;
    }
    case DanglingLink:
        length = 0;
        FUZZ_CHECK(symlink((base + "/nowhere").c_str(), path.c_str()) == 0, "a link");
        break;
    case KindCount: break;
    }
    if (kind == NoDescriptors) {
        limit.rlim_cur = static_cast<rlim_t>(lowest_free_descriptor());
        FUZZ_CHECK(setrlimit(RLIMIT_NOFILE, &limit) == 0, "the descriptor limit lowers");
    }

    memset(&menu.MenuTable, 0xEE, sizeof menu.MenuTable);  // what the last page left
    menu.CurrentPage = page;
    menu.DosError = 77;
    menu.FileHandle = -1;
    end_code = -1;
    end_message.clear();
    const int first_free = kind == NoDescriptors ? -1 : lowest_free_descriptor();
    if (setjmp(ending) == 0) {
        may_end = true;
        load_page();
    }
    may_end = false;
    if (kind == NoDescriptors) FUZZ_CHECK(setrlimit(RLIMIT_NOFILE, &saved) == 0, "the descriptor limit returns");
    // An ending leaves the page file open, as the real ending would for the
    // system to close: close it here, through the same layer.
    if (end_code >= 0 && menu.FileHandle >= 0) close_handle(menu.FileHandle);
    if (first_free >= 0) FUZZ_CHECK(lowest_free_descriptor() == first_free, "the loader leaves no descriptor open");

    const uint8_t* table = reinterpret_cast<const uint8_t*>(&menu.MenuTable);
    const bool opens = kind == Regular || kind == LinkToFile || kind == FifoNoWriter || kind == FifoWriterOpen ||
                       kind == FifoWriterGone;
    if (!opens) {
        FUZZ_CHECK(end_code == -1, "a page that cannot be opened is not an error");
        FUZZ_CHECK(all_zero(table, sizeof menu.MenuTable), "a page that cannot be opened leaves the table empty");
        FUZZ_CHECK(menu.DosError == 77, "the presence test leaves DosError alone");
    } else if (length >= PageFileBytes) {
        FUZZ_CHECK(end_code == -1, "a page of 1530 bytes or more loads");
        FUZZ_CHECK(all_zero(table, EntryBytes), "entry 0 stays zero");
        FUZZ_CHECK(memcmp(table + EntryBytes, content, PageFileBytes) == 0, "entries 1..17 are the first 1530 bytes");
        FUZZ_CHECK(menu.DosError == 0, "a loaded page clears DosError");
    } else {
        // Fewer bytes than a page, whether the file ends there or a fifo has no
        // more to give yet: the same ending and the same reason.
        FUZZ_CHECK(end_code == 1, "a short page ends the program with status 1");
        FUZZ_CHECK(end_message == "kesta: " + file_name + ": holds fewer than 1530 bytes",
                   "the ending names the page file and its reason");
        FUZZ_CHECK(menu.DosError != 0, "DosError tells why");
    }

    if (held_reader >= 0) close(held_reader);
    if (held_writer >= 0) close(held_writer);
    if (kind == Folder) rmdir(path.c_str());
    else unlink(path.c_str());
    if (kind == LinkToFile) unlink(aside.c_str());
    return 0;
}
