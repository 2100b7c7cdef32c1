// Running a built program in a test: its exit status and what it printed.
#ifndef KESTA_TESTS_RUN_PROGRAM_H
#define KESTA_TESTS_RUN_PROGRAM_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/common/temp_folder.h"

struct ProgramResult {
    int status = -1;      // exit status, or -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, when one did
    std::string out;
    std::string err;
};

// Who the child runs as and what it may use: another user, a file size limit
// (as "ulimit -f" sets), a memory limit (address space, as "ulimit -v").
struct ChildSetup {
    uid_t user = static_cast<uid_t>(-1);  // -1: the test's own user; else that uid, its gid the same
    long long file_size_limit = -1;        // bytes; -1: none
    long long memory_limit = -1;           // bytes; -1: none
};

// Runs program with args in folder (empty: the current one), with input as its
// standard input (read from a file).
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& folder = std::string(),
                          const std::string& input = std::string(),
                          const ChildSetup& setup = ChildSetup());

// The uid of the user "nobody", whom tests use as the other user of a shared folder.
uid_t nobody_uid();

// A copy of program in folder, runnable by every user, as an install would put
// it: the build may lie where only its owner may enter (a clone under /root),
// so a test that runs a tool as another user runs this copy. Returns its path.
std::string copy_for_every_user(const std::string& program, const std::string& folder);

// Runs program on a pseudo-terminal of 80 x 25 with TERM=xterm, types keys
// after a short pause, and returns all bytes it sent to the terminal.
ProgramResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder, const std::string& keys);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);
bool file_exists(const std::string& path);
std::vector<std::string> folder_entries(const std::string& folder);

#endif
