// Finding a name in a host folder the way DOS finds it: without regard to case.
#ifndef KESTA_PLATFORM_HOST_FOLDER_LOOKUP_H
#define KESTA_PLATFORM_HOST_FOLDER_LOOKUP_H

#include <string>

// The entry of folder ("" for the current folder) called name: name itself when
// an entry of that exact name exists, else the first entry that matches it
// without regard to ASCII case. Empty when there is none, or when the folder
// cannot be read. Only a name with ASCII letters in it can match another entry,
// so the folder is listed only for such a name.
std::string find_folder_entry(const std::string& folder, const std::string& name);

// find_folder_entry for several names at once, with one listing of the
// folder at most: found[i] is what find_folder_entry(folder, names[i]) gives.
// A program's lookup tries NAME, NAME.COM, NAME.EXE and NAME.BAT in each
// folder of PATH, and each listing of a large folder costs more than the rest
// of the lookup.
void find_folder_entries(const std::string& folder, const std::string* names, int count, std::string* found);

// Whether two names are the same without regard to ASCII case, as DOS compares them.
bool same_name_ignoring_case(const char* a, const std::string& b);

#endif
