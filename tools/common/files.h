// Whole-file reads and whole-file replacement for the tools and the companion.
#ifndef KESTA_TOOLS_FILES_H
#define KESTA_TOOLS_FILES_H

#include <stddef.h>

#include <string>

// Reads all of path into data. On failure returns false with the reason.
bool read_whole_file(const std::string& path, std::string& data, std::string& error);

// Replaces path by a file holding exactly data, or leaves it untouched: the
// bytes go to a temporary file in the same folder, which is flushed and then
// renamed over path. An existing file keeps its permission bits. On failure
// returns false with the reason, and no temporary file is left behind.
bool replace_file(const std::string& path, const void* data, size_t size, std::string& error);

// True when path names an existing folder.
bool is_directory(const std::string& path);

#endif
