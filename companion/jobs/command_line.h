// The companion's command tail: the job the menu asks for and its arguments.
#ifndef KESTA_COMPANION_JOBS_COMMAND_LINE_H
#define KESTA_COMPANION_JOBS_COMMAND_LINE_H

#include <stdint.h>

enum TalvernJob : uint8_t { JobNone, JobScreenSaver, JobMessages, JobWriteData, JobHelp };

struct TalvernCall {
    TalvernJob Job;
    bool Mono;             // "/mo": the menu runs its monochrome scheme
    int16_t Page;          // JobWriteData: 1..999
    int16_t ScanCode;      // JobWriteData: 1..255
    const char* Refusal;   // why the tail was refused (Job is JobNone then), else null
};

// Parses the tail as the menu writes it ("/scrsave/mo", " 3 59/writedata"):
// words at blanks and tabs, switches after each "/" in any case. "/writedata"
// takes exactly a page number and a scan code, digits only, checked here so
// that nothing outside 1..999 and 1..255 ever names a file. "/?" asks for
// the usage. (--help and --version are the terminal's, in terminal_main.cpp.)
TalvernCall parse_talvern_tail(const uint8_t* tail, int16_t length);

// Digits only (leading zeros allowed), value within low..high; else -1.
int16_t parse_bounded_number(const uint8_t* text, int16_t length, int16_t low, int16_t high);

// F1 help, F2 edit an entry, F3 swap two, F4 clear one: the keys the editor
// serves. Any other key leaves at once.
bool is_edit_key(int16_t scan_code);

#endif
