// Bounded reads and whole-file replacement (temporary file, then rename),
// with the links of an output followed under the kernel's rules.
#include "tools/common/files.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// Reads fd to its end into data, or up to limit + 1 bytes when it holds more.
bool read_bounded(int fd, std::string& data, size_t limit, std::string& error) {
    data.clear();
    char buffer[65536];
    while (data.size() <= limit) {
        size_t want = std::min(sizeof buffer, limit + 1 - data.size());
        ssize_t got = read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = strerror(errno);
            return false;
        }
        if (got == 0) return true;
        data.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

bool write_all(int fd, const char* bytes, size_t size) {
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

}  // namespace

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool read_input(const std::string& path, InputFile& input, size_t limit, std::string& error) {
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
    bool ok = read_bounded(fd, input.data, limit, error);
    if (!standard) close(fd);
    input.too_long = ok && input.data.size() > limit;
    if (input.too_long) {
        input.data.clear();
        error = "more than " + std::to_string(limit) + " bytes";
        return false;
    }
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

std::string user_name(uid_t uid) {
    struct passwd* user = getpwuid(uid);
    return user != nullptr ? user->pw_name : "uid " + std::to_string(uid);
}

// A folder such as /tmp: sticky, and anyone may write in it, so that its
// entries belong to whoever made them.
bool is_shared_sticky(const struct stat& folder) {
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// An entry of a shared sticky folder that belongs to another user than this
// one and the folder's owner: the kernel follows no such link, and opens no
// such regular file to write it (protected_symlinks, protected_regular).
bool belongs_to_a_stranger(const struct stat& folder, const struct stat& entry) {
    return is_shared_sticky(folder) && entry.st_uid != geteuid() && entry.st_uid != folder.st_uid;
}

std::vector<std::string> parts_of(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return parts;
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

// Resolves the path one name at a time, from the current folder or /, and
// reads every link itself, so that each one is judged in the folder that
// holds it before it is followed. What it finds has no link left in it.
bool find_output(const std::string& path, OutputPlace& place, std::string& error) {
    place = OutputPlace();
    place.descriptor = path == "-" ? 1 : descriptor_named(path);
    if (place.descriptor >= 0) return true;
    std::string folder;  // resolved so far: absolute, no links, "" for "/"
    if (path[0] != '/') {
        std::vector<char> here(4096);
        while (getcwd(here.data(), here.size()) == nullptr) {
            if (errno != ERANGE) {
                error = strerror(errno);
                return false;
            }
            here.resize(here.size() * 2);
        }
        folder = here.data();
        if (folder == "/") folder.clear();
    }
    std::vector<std::string> first = parts_of(path);
    std::deque<std::string> pending(first.begin(), first.end());
    bool wants_folder = path.back() == '/';
    int links = 0;
    std::string last_link;  // the link the final name came from, if any
    while (!pending.empty()) {
        std::string part = pending.front();
        pending.pop_front();
        bool last = pending.empty();
        if (part == ".") continue;
        if (part == "..") {
            folder.erase(folder.empty() ? 0 : folder.find_last_of('/'));
            continue;
        }
        std::string at = folder + "/" + part;
        if (last) {
            place.descriptor = descriptor_named(at);
            if (place.descriptor >= 0) return true;
        }
        struct stat st;
        if (lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT && !last_link.empty()) {
                error = "the symbolic link " + last_link + " leads nowhere; nothing written";
                return false;
            }
            if (errno == ENOENT && last && !wants_folder) {
                place.path = at;  // a new file
                return true;
            }
            error = strerror(errno);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat holder;
            if (stat(folder.empty() ? "/" : folder.c_str(), &holder) != 0) {
                error = strerror(errno);
                return false;
            }
            if (belongs_to_a_stranger(holder, st)) {
                error = "the symbolic link " + at + " is another user's (" + user_name(st.st_uid) +
                        ") in a sticky folder that anyone may write; not followed, nothing written";
                return false;
            }
            if (++links > 40) {
                error = strerror(ELOOP);
                return false;
            }
            std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
            ssize_t length = readlink(at.c_str(), text.data(), text.size() - 1);
            if (length <= 0) {
                error = strerror(length == 0 ? ENOENT : errno);
                return false;
            }
            std::string target(text.data(), static_cast<size_t>(length));
            if (last) {
                last_link = at;
                if (target.back() == '/') wants_folder = true;
            }
            std::vector<std::string> parts = parts_of(target);
            pending.insert(pending.begin(), parts.begin(), parts.end());
            if (target[0] == '/') folder.clear();
            continue;
        }
        if (!last && !S_ISDIR(st.st_mode)) {
            error = strerror(ENOTDIR);
            return false;
        }
        folder = at;
    }
    // The final name is there (a file, a folder, "." or "..").
    place.path = folder.empty() ? "/" : folder;
    struct stat st;
    if (lstat(place.path.c_str(), &st) != 0) {
        error = strerror(errno);
        return false;
    }
    place.exists = true;
    place.is_folder = S_ISDIR(st.st_mode);
    if (wants_folder && !place.is_folder) {
        error = strerror(ENOTDIR);
        return false;
    }
    return true;
}

bool write_output(const std::string& path, const void* data, size_t size, const InputFile* input,
                  std::string& error) {
    OutputPlace place;
    if (!find_output(path, place, error)) return false;
    if (place.descriptor >= 0) return write_to_descriptor(place.descriptor, data, size, input, error);
    if (!place.exists) return replace_regular(place.path, data, size, error);
    struct stat st;
    if (lstat(place.path.c_str(), &st) != 0) {
        error = strerror(errno);
        return false;
    }
    if (is_input(st, input)) {
        error = "is the input file; nothing written";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = strerror(EISDIR);
        return false;
    }
    // The kernel opens no regular file or FIFO of a stranger in a shared
    // sticky folder to write it; neither do the tools replace one, nor write
    // into one of its devices or FIFOs.
    std::string folder = place.path.substr(0, place.path.find_last_of('/'));
    struct stat holder;
    if (stat(folder.empty() ? "/" : folder.c_str(), &holder) != 0) {
        error = strerror(errno);
        return false;
    }
    if (belongs_to_a_stranger(holder, st)) {
        error = "another user's file (" + user_name(st.st_uid) +
                ") in a sticky folder that anyone may write; nothing written";
        return false;
    }
    if (S_ISREG(st.st_mode)) return replace_regular(place.path, data, size, error);
    // A FIFO, a device, a socket: written into as it is.
    int fd = open(place.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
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
