// What kesta-cmd carries from one line to the next, and how it runs a line.
#ifndef KESTA_INTERPRETER_SHELL_STATE_H
#define KESTA_INTERPRETER_SHELL_STATE_H

#include <string>
#include <vector>

// Every line starts with the environment, folder and exit status the line
// before left behind. A line for /bin/sh runs with allexport ("set -a"), so
// a variable it sets is in the environment it leaves, as SET puts a variable
// in a DOS interpreter's environment; the shell writes that environment to a
// private file on its way out, and the next line starts with it.
struct ShellState {
    std::vector<std::string> environment;  // NAME=value
    int last_status = 0;
    std::string state_file;                // where the shell leaves its environment
};

// The state of a new session: this process's environment, PWD set to the
// current folder, a fresh private state file. False when no file could be made.
bool start_session(ShellState& state);

// Removes the state file.
void end_session(ShellState& state);

// The value of name in the state's environment, or null.
const char* state_variable(const ShellState& state, const std::string& name);
void set_state_variable(ShellState& state, const std::string& name, const std::string& value);

// Runs one line: "cd" itself, a program directly, or /bin/sh for the rest;
// returns its status (128 + the signal for a killed child) and keeps it in
// last_status.
int run_line(ShellState& state, const std::string& line);

// "cd ARG" in its plain forms: returns false when line is no such command
// (then /bin/sh gets it, and its folder is taken over afterwards). ARG may be
// quoted, hold blanks, be "..", "-", "~" or "~/x", or a DOS path ("C:\TMP",
// "D:", "..\X"), which goes through the menu's drive rules and KESTA_DRIVES.
bool change_folder(ShellState& state, const std::string& line, int* status);

#endif
