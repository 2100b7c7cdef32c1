// TALVERN, the menu's companion program: its entry, the same on every platform.
//
// Like the menu's core, the companion is freestanding C++ that reaches the
// machine only through core/dos_services.h and core/pc_console.h: the
// same sources become TALVERN.EXE on DOS, the talvern program on the terminal
// and the program the tests run on the simulated PC.
#ifndef KESTA_COMPANION_JOBS_TALVERN_H
#define KESTA_COMPANION_JOBS_TALVERN_H

// Reads the command tail, runs the job it names in the current directory and
// ends the process: status 0 after the job, 1 when a page could not be read or
// written (the reason is on the screen and in the exit message), 2 when the
// command line is refused. The exit message starts with program and ": "
// ("TALVERN" on DOS, "talvern" on the terminal).
[[noreturn]] void run_talvern(const char* program);

#endif
