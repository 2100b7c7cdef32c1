// What kesta-cmd carries from one line to the next, and how it runs a line.
#ifndef KESTA_INTERPRETER_SHELL_STATE_H
#define KESTA_INTERPRETER_SHELL_STATE_H

#include <string>
#include <vector>

// Every line starts with the environment, folder and exit status the line
// before left behind. A line for /bin/sh runs with allexport ("set -a"), so
// a variable it sets is in the environment it leaves, as SET puts a variable
// in a DOS interpreter's environment; on its way out the shell writes that
// environment and its folder into a file that has no name in any folder (a
// memfd, else an unlinked file), which it opens through /proc/<pid>/fd. So
// nothing is left on disk however kesta-cmd ends, and TMPDIR is not needed.
// Shell options, functions and aliases last for their line, as in the
// "sh -c" that runs each menu entry.
struct ShellState {
    std::vector<std::string> environment;  // NAME=value
    int last_status = 0;
    int report_fd = -1;                    // the file the shell writes its state into; -1: none
    std::string report_path;               // /proc/<pid>/fd/<report_fd>, for the shell
    // The line is the last this process runs ("/C"): its program, or the
    // shell, takes kesta-cmd's place, as the last command of "sh -c" does,
    // instead of being started and waited for. Its status, or the signal
    // that ends it, is then kesta-cmd's own.
    bool last_line = false;
};

// The state of a new session: this process's environment, PWD set to the
// current folder, and for more than one line (lines true) the report file.
// Where no such file can be had, it says so and runs on with the state held
// in memory: cd, the folder and the status still carry, what a shell line
// sets lasts for that line.
void start_session(ShellState& state, bool lines);

// Closes the report file.
void end_session(ShellState& state);

// The value of name in the state's environment, or null.
const char* state_variable(const ShellState& state, const std::string& name);
void set_state_variable(ShellState& state, const std::string& name, const std::string& value);

// Runs one line: a DOS word ("D:", CLS, SET, VER; see read_dos_word) or "cd"
// itself, a program directly, or /bin/sh for the rest;
// returns its status (128 + the signal for a killed child) and keeps it in
// last_status.
int run_line(ShellState& state, const std::string& line);

// "cd ARG" as read_cd_line reads it: returns false when line is no cd that
// kesta-cmd carries out itself (then /bin/sh gets it, and its folder is taken
// over afterwards). ARG may be quoted, hold blanks, be "..", "-", "~" or
// "~/x", or a DOS path ("C:\TMP", "D:", "..\X"), which goes through the
// menu's drive rules and KESTA_DRIVES.
bool change_folder(ShellState& state, const std::string& line, int* status);

#endif
