// Bounded reads, and writes that never lose a file, for the tools.
#ifndef KESTA_TOOLS_FILES_H
#define KESTA_TOOLS_FILES_H

#include <stddef.h>

#include <string>

// True when path names an existing folder.
bool is_directory(const std::string& path);

// The most a tool reads of one input. A page file is 1530 bytes and a
// Screen.VX file 548, but the menu reads only those and leaves what other
// programs put after them (a copy padded to a block, an editor's newline);
// 64 KiB holds any such file and nothing that is a page or a screen grows
// past it.
const size_t PackedFileBytesMax = 65536;
// The longest screen source decode writes is 3 layers of 25 rows of 80
// glyphs of up to 3 bytes each, with bars and line ends: some 18 KB; a page
// source of 17 entries of three 30-glyph fields, some 6 KB. 1 MiB leaves room
// for any comments a design keeps, and is read into memory anywhere.
const size_t SourceBytesMax = 1048576;

// What a tool read as its input, and which file it was, so that an output
// that names the same file can be refused before it destroys the input.
struct InputFile {
    std::string data;
    bool identified = false;  // dev and ino name the file that was read
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    bool too_long = false;    // it held more than the limit, and was refused
};

// Reads path, or standard input when path is "-", when it holds at most
// limit bytes; never more than limit + 1 bytes are read. On failure returns
// false with the reason: for a longer input "more than LIMIT bytes", with
// too_long set.
bool read_input(const std::string& path, InputFile& input, size_t limit, std::string& error);

// Where an output path leads, found as write_output follows it.
struct OutputPlace {
    int descriptor = -1;  // "-", /dev/stdout, /dev/fd/N: that descriptor
    std::string path;     // else the file or folder, through every link
    bool exists = false;
    bool is_folder = false;
};

// Follows path to where it leads, folder by folder and link by link, under
// the rules write_output states. On failure returns false with the reason.
bool find_output(const std::string& path, OutputPlace& place, std::string& error);

// Writes data to path the way a tool's -o does, and never loses a file:
//   "-", /dev/stdout, /dev/fd/N: straight into the open descriptor;
//   a symbolic link: into the file it leads to, which is replaced in its own
//     folder (the link stays a link);
//   a FIFO, a device or anything else that is not a regular file: opened and
//     written into, never replaced;
//   a regular file, or no file yet: a temporary file in the same folder,
//     flushed, then renamed over it; an existing file keeps its permissions
//     (and, replaced by root, its owner), and its hard links keep the old
//     contents.
// Links are followed as the kernel's protected-symlinks rule follows them: in
// a sticky folder that anyone may write (/tmp), only a link of the user's own
// or of the folder's owner; a link of anyone else there is refused, at every
// hop and in every folder on the way. A link that leads nowhere is refused in
// any folder, since following it would make a file where the link's maker
// chose. A file in such a sticky folder that belongs to neither the user nor
// the folder's owner is not replaced, nor a FIFO or device there written
// into (its owner chose its name and would own or read what is written), as
// the protected-regular and protected-fifos rules refuse them.
// A file that may not be written (a read-only page) is refused as a shell's
// ">>" would refuse it, and an output that is the input itself (same device
// and inode) is refused before anything is written. Every write, flush and
// close is checked, a file size limit (EFBIG) included; on failure returns
// false with the reason and leaves the old file as it was, with no temporary
// file behind.
bool write_output(const std::string& path, const void* data, size_t size, const InputFile* input,
                  std::string& error);

#endif
