// Preloaded into a tool, makes every symbolic link fail with EPERM, as a FAT
// file system does, so that a test sees what the tool does where links
// cannot be made.
#include <errno.h>

extern "C" int symlink(const char*, const char*) {
    errno = EPERM;
    return -1;
}

extern "C" int symlinkat(const char*, int, const char*) {
    errno = EPERM;
    return -1;
}
