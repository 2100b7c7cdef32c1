// The three standard descriptors of a host program, made safe to use.
#ifndef KESTA_HOST_STANDARD_FILES_H
#define KESTA_HOST_STANDARD_FILES_H

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed: 0 for
// reading, 1 and 2 for writing. Call it first thing in main. A program started
// with, say, 2>&- would otherwise hand descriptor 2 to the next file or pipe it
// opens, so that its error messages land in that file and its children start
// without a standard error.
void open_closed_standard_files();

#endif
