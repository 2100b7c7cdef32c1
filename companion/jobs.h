// The companion's three jobs, each run on an open terminal.
#ifndef KESTA_COMPANION_JOBS_H
#define KESTA_COMPANION_JOBS_H

#include <string>

#include "platform/pc_keys.h"

// Keeps a box with the time moving over a dark screen until a key or a click.
void run_screen_saver();

// Shows the messages file of folder one screen at a time, or a line that there
// are none; returns on a key after the last screen (Esc returns at once).
void show_messages(const std::string& folder);

// Scan codes of the function keys that edit a page; any other key leaves.
enum : int { ScanHelp = ScanF1, ScanEditEntry = ScanF2, ScanSwapEntries = ScanF3, ScanClearEntry = ScanF4 };

bool is_edit_key(int scan_code);

// Runs the edit chosen by scan_code on page `page` of folder. Returns the exit
// status: 0 when the page was saved or left unchanged, 1 when it could not be
// read or written (the message is in error).
int edit_page(const std::string& folder, int page, int scan_code, std::string& error);

// The name of the messages file, found without regard to case in folder;
// empty when folder has none.
std::string find_messages_file(const std::string& folder);

#endif
