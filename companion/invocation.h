// The companion's command line: which job the menu asked for, and its arguments.
#ifndef KESTA_COMPANION_INVOCATION_H
#define KESTA_COMPANION_INVOCATION_H

#include <string>
#include <vector>

enum class Job { None, ScreenSaver, Messages, WriteData, Help };

struct Invocation {
    Job job = Job::None;
    bool mono = false;      // "/mo": the menu runs its monochrome scheme
    int page = 0;           // WriteData: 1..999
    int scan_code = 0;      // WriteData: 1..255
    std::string error;      // set when the command line is refused; job is None then
};

// Parses the arguments after the program name. They are read as one command
// tail, as the menu wrote it ("TALVERN 3 59/writedata/mo"): words at blanks,
// switches after each "/" (case does not matter). "/writedata" takes exactly
// a page number and a scan code, both digits only; the numbers are checked
// here, so that nothing outside 1..999 and 1..255 ever names a file.
Invocation parse_invocation(const std::vector<std::string>& args);

// Digits only (leading zeros allowed), value within low..high; else -1.
int parse_bounded_number(const std::string& text, int low, int high);

#endif
