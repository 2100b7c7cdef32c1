// Whole-file reads and whole-file replacement (temporary file, then rename).
#include "tools/common/files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool read_descriptor(int fd, std::string& data, std::string& error) {
    data.clear();
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = strerror(errno);
            return false;
        }
        if (got == 0) return true;
        data.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& data, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = strerror(errno);
        return false;
    }
    const bool ok = read_descriptor(fd, data, error);
    close(fd);
    return ok;
}

static bool write_all(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t put = write(fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool read_input(const std::string& path, InputFile& input, std::string& error) {
    bool standard = path == "-";
    int fd = standard ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = strerror(errno);
        return false;
    }
    struct stat st;
    input.identified = fstat(fd, &st) == 0;
    if (input.identified) {
        input.dev = st.st_dev;
        input.ino = st.st_ino;
    }
    bool ok = read_descriptor(fd, input.data, error);
    if (!standard) close(fd);
    return ok;
}

namespace {

bool is_input(const struct stat& st, const InputFile* input) {
    return input != nullptr && input->identified && st.st_dev == input->dev && st.st_ino == input->ino;
}

bool write_checked(int fd, const void* data, size_t size, std::string& error) {
    if (!write_all(fd, static_cast<const char*>(data), size)) {
        error = strerror(errno);
        return false;
    }
    return true;
}

// "/dev/stdout", "/dev/fd/3", "/proc/self/fd/1": the descriptor they stand
// for, or -1. Writing to the descriptor keeps what the shell set up (a pipe,
// a terminal, an append), where opening or replacing the path would not.
int descriptor_named(const std::string& path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    if (path == "/dev/stdin") return 0;
    std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", own.c_str()}) {
        size_t length = strlen(prefix);
        if (path.compare(0, length, prefix) != 0 || path.size() == length) continue;
        int fd = 0;
        for (size_t i = length; i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9' || fd > 100000) return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_to_descriptor(int fd, const void* data, size_t size, const InputFile* input,
                         std::string& error) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = strerror(errno);
        return false;
    }
    if (is_input(st, input)) {
        error = "is the input file; nothing written";
        return false;
    }
    return write_checked(fd, data, size, error);
}

// Replaces the regular file at path (or makes it) through a temporary file
// in its folder and a rename.
bool replace_regular(const std::string& path, const void* data, size_t size, std::string& error) {
    struct stat old;
    bool exists = stat(path.c_str(), &old) == 0;
    // Refused as ">>" refuses it; root, whom access() lets write anything,
    // still keeps off a file that nobody may write.
    if (exists && (access(path.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) {
        error = strerror(EACCES);
        return false;
    }
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error = strerror(errno);
        return false;
    }
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
        // Root replacing someone's file gives it back to its owner.
        if (geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) {
        }
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0 && write_all(fd, static_cast<const char*>(data), size) &&
              fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(name.data(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(name.data());
        error = strerror(saved);
    }
    return ok;
}

}  // namespace

bool write_output(const std::string& path, const void* data, size_t size, const InputFile* input,
                  std::string& error) {
    if (path == "-") return write_to_descriptor(1, data, size, input, error);
    struct stat target;
    if (stat(path.c_str(), &target) == 0 && is_input(target, input)) {
        error = "is the input file; nothing written";
        return false;
    }
    // Follow the links one by one to the file they lead to.
    std::string current = path;
    for (int hops = 0;; ++hops) {
        int fd = descriptor_named(current);
        if (fd >= 0) return write_to_descriptor(fd, data, size, input, error);
        struct stat st;
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = strerror(errno);
                return false;
            }
            return replace_regular(current, data, size, error);  // a new file, or a link's new target
        }
        if (S_ISREG(st.st_mode)) return replace_regular(current, data, size, error);
        if (!S_ISLNK(st.st_mode)) break;
        if (hops == 40) {
            error = strerror(ELOOP);
            return false;
        }
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        ssize_t length = readlink(current.c_str(), link.data(), link.size() - 1);
        if (length < 0) {
            error = strerror(errno);
            return false;
        }
        std::string next(link.data(), static_cast<size_t>(length));
        current = next[0] == '/' ? next : folder_of(current) + "/" + next;
    }
    struct stat st;
    if (stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = strerror(EISDIR);
        return false;
    }
    // A FIFO, a device, a socket: written into as it is.
    int fd = open(current.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = strerror(errno);
        return false;
    }
    bool ok = write_checked(fd, data, size, error);
    if (close(fd) != 0 && ok) {
        error = strerror(errno);
        ok = false;
    }
    return ok;
}
