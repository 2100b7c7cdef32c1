// The DOS services on the host: files through the drive table, clock, memory, exec and exit.
#include "core/dos_services.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/dos/parse_name.h"
#include "core/pc_console.h"
#include "platform/host/dos_errors.h"
#include "platform/host/drives.h"
#include "platform/host/exec_request.h"
#include "platform/host/host_environment.h"
#include "platform/terminal/host_platform.h"
#include "codepage/cp437_text.h"
#include "codepage/shown_text.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/pc_console_host.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_screen.h"
#include "platform/terminal/tty.h"

extern char** environ;

namespace {

// The DOS services' part of the record (terminal.h).
DosHostState& dos = terminal.Dos;

int16_t open_host(const uint8_t* name, int16_t length, int* fd, int access = O_RDONLY, std::string* host = nullptr) {
    HostPath path;
    int16_t error = resolve_dos_path(dos.Drives, name, length, PathKind::File, &path);
    if (error != 0) return error;
    // Non-blocking so that a fifo cannot hang the open; regular files ignore it.
    int opened = open(path.Host.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) return dos_error_from_errno(errno);
    struct stat info;
    if (fstat(opened, &info) != 0 || S_ISDIR(info.st_mode)) {  // DOS opens no folder as a file
        close(opened);
        return DosAccessDenied;
    }
    if (opened >= static_cast<int>(sizeof dos.OpenHandles)) {
        close(opened);
        return DosTooManyOpenFiles;
    }
    *fd = opened;
    if (host != nullptr) *host = path.Host;
    return 0;
}

}  // namespace

void host_dos_start(int argc, char** argv) {
    set_up_drives(&dos.Drives, getenv("KESTA_DRIVES"));
    char* name = getcwd(nullptr, 0);
    if (name == nullptr)
        tty_fail("cannot read the name of the current folder (%s)", strerror(errno));
    const std::string cwd = name;
    free(name);  // before any way out: tty_fail ends the process
    char home = choose_home(&dos.Drives, cwd);
    if (home == 0)
        tty_end_fatal(("no drive letter is free for the current folder " + escaped(cwd) +
                       " (KESTA_DRIVES takes them all)").c_str());
    EnvironmentBlock block = build_environment_block(environ, kesta_cmd_beside_program());
    // The menu looks only for COMSPEC, which comes first; its programs get the
    // host's environment itself, whole.
    if (block.Cut)
        fprintf(stderr,
                "%s: the environment is longer than the 64 KB the menu reads; COMSPEC is read first, "
                "and the programs it starts get the whole environment\n",
                terminal_program_name);
    if (block.ComspecUnspellable)
        fprintf(stderr, "%s: COMSPEC has a character code page 437 cannot spell; programs may not start\n",
                terminal_program_name);
    dos.Environment = std::move(block.Bytes);
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    std::string spelt;
    if (!utf8_name_to_cp437(joined, &spelt)) {
        spelt.clear();  // an argument with a character DOS cannot spell: keep what it can
        for (char c : joined) spelt += (static_cast<uint8_t>(c) < 0x80) ? c : '?';
    }
    dos.Tail = spelt.substr(0, 126);
}

uint8_t dos_version_major() { return 5; }

bool file_present(const uint8_t* name, int16_t length) {
    int fd;
    if (open_host(name, length, &fd) != 0) return false;
    close(fd);
    return true;
}

int16_t open_for_reading(const uint8_t* name, int16_t length, uint8_t mode, int16_t* handle) {
    int fd;
    std::string host;
    // Read and write for the handle that a lock needs; the others read only.
    int16_t error = open_host(name, length, &fd, mode == OpenReadWriteDenyNone ? O_RDWR : O_RDONLY, &host);
    if (error != 0) return error;
    dos.OpenHandles[fd] = true;
    dos.OpenedPaths[fd] = host;
    *handle = static_cast<int16_t>(fd);
    return 0;
}

int16_t read_block(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t* bytes_read) {
    *bytes_read = 0;
    if (handle < 0 || handle >= static_cast<int16_t>(sizeof dos.OpenHandles) || !dos.OpenHandles[handle])
        return DosInvalidHandle;
    uint16_t total = 0;
    while (total < count) {
        ssize_t n = read(handle, buffer + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        // A fifo or device opened non-blocking that has nothing more to give
        // now holds no more bytes for this read: what came is the block, as at
        // the end of a file (a page then "holds fewer than 1530 bytes").
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0) {
            *bytes_read = total;
            return dos_error_from_errno(errno);
        }
        if (n == 0) break;
        total = static_cast<uint16_t>(total + n);
    }
    *bytes_read = total;
    return 0;
}

void close_handle(int16_t handle) {
    if (handle < 0 || handle >= static_cast<int16_t>(sizeof dos.OpenHandles) || !dos.OpenHandles[handle])
        return;
    dos.OpenHandles[handle] = false;
    dos.OpenedPaths[handle].clear();
    close(handle);
}

uint8_t current_drive_letter() { return static_cast<uint8_t>('A' + dos.Drives.Default); }

int16_t current_directory(uint8_t* buffer) {
    const std::string& directory = dos.Drives.Directory[dos.Drives.Default];
    size_t length = directory.size() < 63 ? directory.size() : 63;
    memcpy(buffer, directory.data(), length);
    buffer[length] = 0;
    return static_cast<int16_t>(length);
}

void select_drive(uint8_t drive_number) {
    if (drive_number < DriveCount && !dos.Drives.Root[drive_number].empty())
        dos.Drives.Default = drive_number;
}

int16_t change_directory(const uint8_t* path, int16_t length) {
    if (length <= 0) return DosPathNotFound;
    return change_drive_directory(&dos.Drives, path, length);
}

DosTime time_of_day() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    terminal.Pass.LastSecond = local.tm_sec;
    return DosTime{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_usec / 10000)};
}

DosDate current_date() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return DosDate{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                   static_cast<uint8_t>(local.tm_mday)};
}

void release_unused_memory() {}  // the host gives memory to children as they ask

void* allocate_paragraphs(uint16_t paragraphs) { return calloc(paragraphs, 16); }

void free_paragraphs(void* block) { free(block); }

InterruptVector get_interrupt_vector(uint8_t number) {
    InterruptVector vector{0, 0};
    if (number == MouseInterrupt) host_mouse_vector(&vector.Segment, &vector.Offset);
    return vector;
}

const uint8_t* parse_file_name(const uint8_t* text, uint8_t* fcb) { return parse_name_portable(text, fcb); }

int16_t execute_program(const uint8_t* path, const uint8_t* tail, const uint8_t*, const uint8_t*) {
    std::string program;
    int16_t error = exec_program_path(dos.Drives, path, &program);
    if (error != 0) return error;
    struct stat info;
    if (stat(program.c_str(), &info) != 0) return dos_error_from_errno(errno);
    if (!S_ISREG(info.st_mode) || access(program.c_str(), X_OK) != 0) return DosAccessDenied;
    std::vector<std::string> arguments = exec_arguments(program, tail);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    const std::string directory = dos.Drives.HostDirectory[dos.Drives.Default];

    const ChildHooks hooks = {terminal_before_child, terminal_after_child, terminal_child_screen_again};
    int failure = run_child(program.c_str(), argv.data(), directory.c_str(), hooks);
    return failure != 0 ? dos_error_from_errno(failure) : 0;
}

// A host file call reports its failure itself and never prompts: there is no
// critical-error handler to hold.
void hold_critical_error_handler() {}
void release_critical_error_handler() {}

int16_t command_tail(uint8_t* buffer) {
    memcpy(buffer, dos.Tail.data(), dos.Tail.size());
    return static_cast<int16_t>(dos.Tail.size());
}

uint8_t environment_byte(uint16_t index) {
    return index < dos.Environment.size() ? dos.Environment[index] : 0;
}

// The companion's write functions on host files. A host file without any write
// permission bit counts as DOS's read-only attribute, also for root, who could
// write it anyway: a page someone made read-only stays as it is.
namespace {

bool valid_handle(int16_t handle) {
    return handle >= 0 && handle < static_cast<int16_t>(sizeof dos.OpenHandles) && dos.OpenHandles[handle];
}

bool read_only(const struct stat& info) { return (info.st_mode & 0222) == 0; }

// The host path of a name that may not exist yet: its folder resolved through
// the drive table, then the last component found there without regard to case,
// or taken as written.
int16_t new_file_host(const uint8_t* name, int16_t length, HostPath* out) {
    int end = length < static_cast<int>(DosNameMax) ? length : static_cast<int>(DosNameMax);
    int limit = 0;
    while (limit < end && name[limit] != 0) ++limit;
    while (limit > 0 && name[limit - 1] == ' ') --limit;
    int cut = limit - 1;
    while (cut >= 0 && name[cut] != '\\' && name[cut] != '/' && !(cut == 1 && name[1] == ':')) --cut;
    int leaf_length = limit - cut - 1;
    std::string leaf(reinterpret_cast<const char*>(name + cut + 1), static_cast<size_t>(leaf_length > 0 ? leaf_length : 0));
    if (leaf.empty() || leaf == "." || leaf == "..") return DosPathNotFound;
    std::string folder(reinterpret_cast<const char*>(name), static_cast<size_t>(cut + 1));
    if (folder.empty() || folder.back() == ':') folder += '.';
    HostPath where;
    int16_t error = resolve_dos_path(dos.Drives, reinterpret_cast<const uint8_t*>(folder.data()),
                                     static_cast<int>(folder.size()), PathKind::Directory, &where);
    if (error != 0) return error;
    struct stat info;
    if (stat(where.Host.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return DosPathNotFound;
    HostPath existing;
    if (resolve_dos_path(dos.Drives, name, length, PathKind::File, &existing) == 0) {
        *out = existing;
        return 0;
    }
    out->Drive = where.Drive;
    out->Host = where.Host + (where.Host == "/" ? "" : "/") +
                cp437_name_to_utf8(reinterpret_cast<const uint8_t*>(leaf.data()), static_cast<int>(leaf.size()));
    out->Directory.clear();
    return 0;
}

}  // namespace

int16_t create_file(const uint8_t* name, int16_t length, uint16_t, int16_t* handle) {
    HostPath path;
    int16_t error = new_file_host(name, length, &path);
    if (error != 0) return error;
    struct stat info;
    if (stat(path.Host.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || read_only(info))) return DosAccessDenied;
    // Non-blocking, so that a fifo in the way cannot hang the call.
    int fd = open(path.Host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return dos_error_from_errno(errno);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fd >= static_cast<int>(sizeof dos.OpenHandles)) {
        close(fd);
        return DosAccessDenied;
    }
    dos.OpenHandles[fd] = true;
    dos.WriteHandles[fd] = true;
    *handle = static_cast<int16_t>(fd);
    return 0;
}

// Only a name that nothing has yet is created: O_EXCL with O_NOFOLLOW refuses
// a file, a folder or a symbolic link there, one that leads nowhere included,
// so no one can make this write into a file of their choosing.
int16_t create_new_file(const uint8_t* name, int16_t length, uint16_t, int16_t* handle) {
    HostPath path;
    int16_t error = new_file_host(name, length, &path);
    if (error != 0) return error;
    int fd = open(path.Host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno == EEXIST ? int16_t{DosFileExists} : dos_error_from_errno(errno);
    if (fd >= static_cast<int>(sizeof dos.OpenHandles)) {
        close(fd);
        unlink(path.Host.c_str());
        return DosTooManyOpenFiles;
    }
    dos.OpenHandles[fd] = true;
    dos.WriteHandles[fd] = true;
    *handle = static_cast<int16_t>(fd);
    return 0;
}

int16_t file_attributes(const uint8_t* name, int16_t length, uint16_t* attributes) {
    *attributes = FileAttributeNormal;
    HostPath path;
    int16_t error = resolve_dos_path(dos.Drives, name, length, PathKind::File, &path);
    if (error != 0) return error;
    struct stat info;
    if (stat(path.Host.c_str(), &info) != 0) return dos_error_from_errno(errno);
    if (read_only(info)) *attributes = FileAttributeReadOnly;
    return 0;
}

namespace {

int set_lock(int16_t handle, short type, uint32_t offset, uint32_t length) {
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    return fcntl(handle, F_OFD_SETLK, &lock);
}

int16_t lock_error(int error) {
    if (error == EACCES || error == EAGAIN) return DosLockViolation;
    // No such locks here: a file system without them, or a kernel before
    // open-file-description locks.
    if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP) return DosInvalidFunction;
    return dos_error_from_errno(error);
}

}  // namespace

// An advisory lock (fcntl, F_OFD_SETLK: no waiting), which needs a handle open
// for writing. It belongs to the handle, as DOS's locks do, and not to the
// process: a process-wide lock (F_SETLK) would be dropped by closing any other
// handle of the same file, such as the one the companion reads the page with
// while it holds the lock, and would not keep two handles of one process
// apart. A saver's lock is on the file its name led to when it opened it;
// another saver may have renamed a new file over that name since, and a lock
// on the old file would guard nothing. So a lock whose file the name no longer
// leads to is given up again and answered as one another process holds
// (code 33): the caller opens the name afresh and tries again.
int16_t lock_region(int16_t handle, uint32_t offset, uint32_t length) {
    if (!valid_handle(handle)) return DosInvalidHandle;
    if (set_lock(handle, F_WRLCK, offset, length) != 0) return lock_error(errno);
    const std::string& path = dos.OpenedPaths[handle];
    struct stat held, named;
    if (!path.empty() && (fstat(handle, &held) != 0 || stat(path.c_str(), &named) != 0 ||
                          held.st_dev != named.st_dev || held.st_ino != named.st_ino)) {
        set_lock(handle, F_UNLCK, offset, length);
        return DosLockViolation;
    }
    return 0;
}

int16_t unlock_region(int16_t handle, uint32_t offset, uint32_t length) {
    if (!valid_handle(handle)) return DosInvalidHandle;
    return set_lock(handle, F_UNLCK, offset, length) == 0 ? int16_t{0} : lock_error(errno);
}

int16_t write_block(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t* bytes_written) {
    *bytes_written = 0;
    if (!valid_handle(handle)) return DosInvalidHandle;
    uint16_t total = 0;
    while (total < count) {
        ssize_t n = write(handle, buffer + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;  // a full disk: short
        if (n < 0) {
            *bytes_written = total;
            return dos_error_from_errno(errno);
        }
        if (n == 0) break;
        total = static_cast<uint16_t>(total + n);
    }
    *bytes_written = total;
    return 0;
}

int16_t close_file(int16_t handle) {
    if (!valid_handle(handle)) return DosInvalidHandle;
    dos.OpenHandles[handle] = false;
    // What was written is on the disk before the file can be renamed into place.
    int error = 0;
    if (dos.WriteHandles[handle] && fsync(handle) != 0 && errno != EINVAL) error = errno;
    dos.WriteHandles[handle] = false;
    if (close(handle) != 0 && error == 0 && errno != EINTR) error = errno;
    return dos_error_from_errno(error);
}

namespace {

// Where a rename onto path lands: path itself, or, when it is a symbolic link,
// the file the links lead to, so that the link stays. A link is followed only
// when it belongs to this user or to root: one that someone else planted in a
// shared folder would otherwise have this user replace a file of the
// planter's choosing, so such a link is itself the name replaced, and the
// file it leads to is left alone. Returns 0, or the DOS error.
int16_t rename_target(const std::string& path, std::string* target) {
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return dos_error_from_errno(errno);
            break;  // a new file, or a link's new target
        }
        if (!S_ISLNK(info.st_mode) || (info.st_uid != geteuid() && info.st_uid != 0)) break;
        if (hops == 40) return DosPathNotFound;
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        ssize_t length = readlink(current.c_str(), link.data(), link.size() - 1);
        if (length < 0) return dos_error_from_errno(errno);
        std::string next(link.data(), static_cast<size_t>(length));
        size_t slash = current.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : current.substr(0, slash);
        current = next[0] == '/' ? next : folder + "/" + next;
    }
    *target = current;
    return 0;
}

}  // namespace

// The new file takes the old one's place with the old one's mode, and its
// owner and group where this user may give them (root always; an owner may
// give a group they belong to), as the tools do. Where the owner cannot be
// kept the new file is this user's, who keeps reading and writing it.
int16_t rename_file(const uint8_t* old_name, int16_t old_length, const uint8_t* new_name, int16_t new_length) {
    HostPath from, to;
    int16_t error = resolve_dos_path(dos.Drives, old_name, old_length, PathKind::File, &from);
    if (error != 0) return error;
    if ((error = new_file_host(new_name, new_length, &to)) != 0) return error;
    if (from.Drive != to.Drive) return DosNotSameDevice;
    std::string target;
    if ((error = rename_target(to.Host, &target)) != 0) return error;
    // The file that moves is opened without following a link, and its owner
    // and mode are set through that descriptor.
    int fd = open(from.Host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return dos_error_from_errno(errno == ELOOP ? EACCES : errno);
    struct stat moving, info;
    if (fstat(fd, &moving) != 0 || !S_ISREG(moving.st_mode)) {
        close(fd);
        return DosAccessDenied;
    }
    // lstat: a link that is still there is one of another user's, whose
    // file lends the new one nothing.
    if (lstat(target.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        if (!S_ISREG(info.st_mode) || read_only(info)) {
            close(fd);
            return DosAccessDenied;
        }
        mode_t mode = info.st_mode & 07777;
        if (moving.st_uid != info.st_uid || moving.st_gid != info.st_gid) {
            if (fchown(fd, info.st_uid, info.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
                // Neither: the new file keeps this user and group.
            }
        }
        if (fstat(fd, &moving) == 0 && moving.st_uid != info.st_uid) mode |= S_IRUSR | S_IWUSR;
        if (fchmod(fd, mode) != 0) {
            int failed = errno;
            close(fd);
            return dos_error_from_errno(failed);
        }
    }
    close(fd);
    if (rename(from.Host.c_str(), target.c_str()) != 0)
        return errno == EXDEV ? int16_t{DosNotSameDevice} : dos_error_from_errno(errno);
    return 0;
}

int16_t delete_file(const uint8_t* name, int16_t length) {
    HostPath path;
    int16_t error = resolve_dos_path(dos.Drives, name, length, PathKind::File, &path);
    if (error != 0) return error;
    struct stat info;
    if (lstat(path.Host.c_str(), &info) != 0) return dos_error_from_errno(errno);
    if (S_ISDIR(info.st_mode) || (!S_ISLNK(info.st_mode) && read_only(info))) return DosAccessDenied;
    return unlink(path.Host.c_str()) == 0 ? int16_t{0} : dos_error_from_errno(errno);
}

bool handle_is_device(int16_t handle) {
    struct stat info;
    return !valid_handle(handle) || fstat(handle, &info) != 0 || !S_ISREG(info.st_mode);
}
