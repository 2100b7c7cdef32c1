// Whole-file reads, and writes that never lose a file, for the tools.
#ifndef KESTA_TOOLS_FILES_H
#define KESTA_TOOLS_FILES_H

#include <stddef.h>

#include <string>

// Reads all of path into data. On failure returns false with the reason.
bool read_whole_file(const std::string& path, std::string& data, std::string& error);

// True when path names an existing folder.
bool is_directory(const std::string& path);

// What a tool read as its input, and which file it was, so that an output
// that names the same file can be refused before it destroys the input.
struct InputFile {
    std::string data;
    bool identified = false;  // dev and ino name the file that was read
    unsigned long long dev = 0;
    unsigned long long ino = 0;
};

// Reads all of path, or of standard input when path is "-". On failure
// returns false with the reason.
bool read_input(const std::string& path, InputFile& input, std::string& error);

// Writes data to path the way a tool's -o does, and never loses a file:
//   "-", /dev/stdout, /dev/fd/N: straight into the open descriptor;
//   a symbolic link: into the file it leads to, which is replaced in its own
//     folder (the link stays a link);
//   a FIFO, a device or anything else that is not a regular file: opened and
//     written into, never replaced;
//   a regular file, or no file yet: a temporary file in the same folder,
//     flushed, then renamed over it; an existing file keeps its permissions.
// A file that may not be written (a read-only page) is refused as a shell's
// ">>" would refuse it, and an output that is the input itself (same device
// and inode) is refused before anything is written. Every write, flush and
// close is checked; on failure returns false with the reason and leaves the
// old file as it was, with no temporary file behind.
bool write_output(const std::string& path, const void* data, size_t size, const InputFile* input,
                  std::string& error);

#endif
