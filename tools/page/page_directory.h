// Where the menu would run a page's entries: their directories resolved as it resolves them.
#ifndef KESTA_TOOLS_PAGE_DIRECTORY_H
#define KESTA_TOOLS_PAGE_DIRECTORY_H

#include <string>
#include <vector>

#include "tools/page/page_source.h"

// The entries of page whose directory the menu could not enter from home
// (an absolute host folder) with the drives of drives_spec (KESTA_DRIVES; null
// when unset), one message each. As the menu does, the first byte of a
// directory selects its drive when it names one, and then the whole field is
// the path: "D:\GAMES" is absolute on D:, "D:GAMES" and a field without a
// drive are relative to the drive's current directory, which is the home
// folder on the home drive. A drive letter that is not set up is reported
// only when drives_spec is given: without it only C: and the home drive are
// known, and the page may be meant for a machine whose drives are elsewhere.
std::vector<std::string> unresolved_directories(const PageContents& page, const std::string& home,
                                                const char* drives_spec);

#endif
