// Running a built program in a test: its exit status and what it printed.
#ifndef KESTA_TESTS_RUN_PROGRAM_H
#define KESTA_TESTS_RUN_PROGRAM_H

#include <string>
#include <vector>

#include "tests/common/temp_folder.h"

struct ProgramResult {
    int status = -1;      // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs program with args in folder (empty: the current one), with input as its
// standard input (read from a file).
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& folder = std::string(),
                          const std::string& input = std::string());

// Runs program on a pseudo-terminal of 80 x 25 with TERM=xterm, types keys
// after a short pause, and returns all bytes it sent to the terminal.
ProgramResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder, const std::string& keys);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);
bool file_exists(const std::string& path);
std::vector<std::string> folder_entries(const std::string& folder);

#endif
