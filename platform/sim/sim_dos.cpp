// The simulated DOS services: drives backed by host folders, files, directories,
// clock, memory, environment, exec and terminate.
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "core/dos/critical_error.h"
#include "core/dos/dos_error_codes.h"
#include "core/dos/dos_name.h"
#include "core/dos/dos_path.h"
#include "core/dos/parse_name.h"
#include "core/dos_services.h"
#include "platform/host/folder_lookup.h"
#include "platform/sim/sim_internal.h"
#include "platform/sim/sim_pc.h"

using sim::pc;

namespace {

enum : int16_t {
    MaxOpenFiles = 15,
};

void log(const std::string& entry) { pc().Log.push_back(entry); }

std::string text_of(const uint8_t* zero_ended) { return reinterpret_cast<const char*>(zero_ended); }

// The drives as the shared path rules see them; directories holds the bytes
// that state points at.
DosDriveState drive_state(std::string* directories) {
    DosDriveState state{static_cast<uint8_t>(pc().CurrentDrive - 'A'), {}};
    for (auto& [letter, drive] : pc().Drives) {
        int d = letter - 'A';
        if (d < 0 || d >= DosDriveCount) continue;
        directories[d] = drive.Directory;
        state.Directory[d] = reinterpret_cast<const uint8_t*>(directories[d].c_str());
    }
    return state;
}

}  // namespace

namespace sim {

int16_t take_critical_error(char drive) {
    if (!pc().CriticalErrors.empty()) {
        int16_t code = pc().CriticalErrors.front();
        pc().CriticalErrors.pop_front();
        if (code != NoCriticalError) return code;
    }
    auto it = pc().Drives.find(drive);
    return it != pc().Drives.end() && it->second.NotReady ? 2 : NoCriticalError;
}

Resolved resolve(const uint8_t* name, int16_t length, Want want, bool guarded) {
    std::string directories[DosDriveCount];
    DosDriveState state = drive_state(directories);
    DosPathUse use = want == Want::File        ? DosPathUse::File
                     : want == Want::Program ? DosPathUse::Program
                                             : DosPathUse::Directory;
    DosPath path;
    Resolved result{0, pc().CurrentDrive, "", {}, true};
    int16_t error = dos_path_parts(state, name, length, use, &path);
    result.Drive = static_cast<char>('A' + path.Drive);
    // A name that reaches a drive meets the critical errors queued for it.
    bool reaches_drive = length > 0 && path.Drive < DosDriveCount && state.Directory[path.Drive] != nullptr;
    int16_t critical = guarded && reaches_drive ? take_critical_error(result.Drive) : int16_t{NoCriticalError};
    if (critical != NoCriticalError) {
        result.Error = map_critical_error(DosFailOnCriticalError, critical);
        return result;
    }
    if (error != 0) {
        result.Error = error;
        return result;
    }
    std::filesystem::path host = pc().Drives.at(result.Drive).Root;
    std::string directory;
    for (int i = 0; i < path.Count; ++i) {
        std::string wanted(reinterpret_cast<const char*>(path.Text + path.Start[i]), path.Length[i]);
        std::string found = find_folder_entry(host.string(), wanted);
        bool is_directory = !found.empty() && std::filesystem::is_directory(host / found);
        result.Error = dos_part_error(path, i, use, !found.empty(), is_directory);
        if (result.Error != 0) return result;
        host /= found;
        if (!directory.empty()) directory += '\\';
        directory += found;
        result.IsDirectory = is_directory;
    }
    result.Error = dos_found_error(use, result.IsDirectory, true, static_cast<int>(directory.size()));
    result.Host = host;
    result.Directory = directory;
    return result;
}

}  // namespace sim

uint8_t dos_version_major() { return pc().DosMajor; }

bool file_present(const uint8_t* name, int16_t length) {
    uint8_t dos_name[DosNameBufferBytes];
    if (make_dos_name(name, length, dos_name) != 0) return false;
    uint8_t mode = dos_version_major() >= 3 ? OpenReadDenyNone : OpenReadCompatibility;
    log("present " + text_of(dos_name) + " mode " + std::to_string(mode));
    // The presence test opens the file too, so it meets the same limit.
    return sim::resolve(name, length, sim::Want::File).Error == 0 && pc().Files.size() < MaxOpenFiles;
}

int16_t open_for_reading(const uint8_t* name, int16_t length, uint8_t mode, int16_t* handle) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    log("open " + text_of(dos_name) + " mode " + std::to_string(mode));
    sim::Resolved file = sim::resolve(name, length, sim::Want::File);
    if (file.Error != 0) return file.Error;
    if (pc().Files.size() >= MaxOpenFiles) return DosTooManyOpenFiles;
    std::ifstream in(file.Host, std::ios::binary);
    sim::OpenFile open{std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), 0, file.Host};
    *handle = pc().NextHandle++;
    pc().Files[*handle] = std::move(open);
    return 0;
}

int16_t read_block(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t* bytes_read) {
    *bytes_read = 0;
    auto it = pc().Files.find(handle);
    if (it == pc().Files.end()) return DosInvalidHandle;
    if (pc().FailNextRead != 0) {
        int16_t error = pc().FailNextRead;
        pc().FailNextRead = 0;
        return error;
    }
    sim::OpenFile& file = it->second;
    size_t available = file.Data.size() - file.Position;
    size_t take = available < count ? available : count;
    for (size_t i = 0; i < take; ++i) buffer[i] = file.Data[file.Position + i];
    file.Position += take;
    *bytes_read = static_cast<uint16_t>(take);
    return 0;
}

namespace {

// Closing a handle gives up the locks it holds.
void drop_locks(int16_t handle) {
    auto it = pc().Files.find(handle);
    if (it == pc().Files.end()) return;
    auto locks = pc().Locks.find(it->second.Host);
    if (locks == pc().Locks.end()) return;
    std::vector<sim::LockedRegion>& regions = locks->second;
    for (size_t i = regions.size(); i-- > 0;) {
        if (regions[i].Owner == handle) regions.erase(regions.begin() + static_cast<long>(i));
    }
}

}  // namespace

void close_handle(int16_t handle) {
    drop_locks(handle);
    pc().Files.erase(handle);
}

uint8_t current_drive_letter() { return static_cast<uint8_t>(pc().CurrentDrive); }

int16_t current_directory(uint8_t* buffer) {
    buffer[0] = 0;
    if (sim::take_critical_error(pc().CurrentDrive) != NoCriticalError) return 0;
    const std::string& directory = pc().Drives.at(pc().CurrentDrive).Directory;
    size_t length = directory.size() < 63 ? directory.size() : 63;
    for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<uint8_t>(directory[i]);
    buffer[length] = 0;
    return static_cast<int16_t>(length);
}

void select_drive(uint8_t drive_number) {
    char letter = static_cast<char>('A' + drive_number);
    if (drive_number < 26 && pc().Drives.count(letter) != 0) pc().CurrentDrive = letter;
    log(std::string("drive ") + pc().CurrentDrive);
}

int16_t change_directory(const uint8_t* path, int16_t length) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(path, length, dos_name);
    std::string text = text_of(dos_name);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (error == 0) {
        sim::Resolved directory = sim::resolve(path, length, sim::Want::Directory);
        error = directory.Error;
        if (error == 0) pc().Drives[directory.Drive].Directory = directory.Directory;
    }
    log("chdir " + text + " = " + std::to_string(error));
    return error;
}

DosTime time_of_day() {
    if (pc().OnTimeOfDay) pc().OnTimeOfDay();
    return pc().Time;
}

DosDate current_date() { return pc().Date; }

void release_unused_memory() { pc().MemoryReleased = true; }

void* allocate_paragraphs(uint16_t paragraphs) {
    if (pc().AllocationFails) return nullptr;
    ++pc().LiveBlocks;
    return malloc(static_cast<size_t>(paragraphs) * 16);
}

void free_paragraphs(void* block) {
    --pc().LiveBlocks;
    free(block);
}

InterruptVector get_interrupt_vector(uint8_t number) {
    return number == MouseInterrupt ? pc().Mouse.Vector : InterruptVector{0, 0};
}

const uint8_t* parse_file_name(const uint8_t* text, uint8_t* fcb) { return parse_name_portable(text, fcb); }

int16_t execute_program(const uint8_t* path, const uint8_t* tail, const uint8_t* fcb1, const uint8_t* fcb2) {
    sim::ExecRecord record;
    record.Path = text_of(path);
    record.Tail.assign(tail, tail + tail[0] + 2);
    for (size_t i = 0; i < 37; ++i) {
        record.Fcb1[i] = fcb1[i];
        record.Fcb2[i] = fcb2[i];
    }
    // The load reads the program under the critical-error handler: a disk that
    // is out fails the exec. The child's own calls meet their errors as usual.
    int16_t error = DosFileNotFound;
    if (!record.Path.empty())
        error = sim::resolve(path, static_cast<int16_t>(record.Path.size()), sim::Want::Program).Error;
    record.Ran = error == 0;
    record.HandlerHeld = pc().CriticalHandlerHolds > 0;
    record.Drive = pc().CurrentDrive;
    record.Directory = pc().Drives.at(pc().CurrentDrive).Directory;
    pc().Execs.push_back(record);
    log("exec " + record.Path + (record.Ran ? " ran" : " failed"));
    if (record.Ran && pc().Child) pc().Child(record);
    return error;
}

void hold_critical_error_handler() {
    if (pc().CriticalHandlerHolds++ == 0) log("critical handler held");
}

void release_critical_error_handler() {
    if (pc().CriticalHandlerHolds > 0 && --pc().CriticalHandlerHolds == 0) log("critical handler released");
}

void terminate_process(uint8_t exit_code, const uint8_t* message, int16_t length) {
    pc().ExitCode = exit_code;
    pc().Message.assign(reinterpret_cast<const char*>(message), length > 0 ? static_cast<size_t>(length) : 0);
    log("terminate " + std::to_string(exit_code));
    throw sim::Terminated{};
}

int16_t command_tail(uint8_t* buffer) {
    size_t length = pc().CommandTail.size() < 126 ? pc().CommandTail.size() : 126;
    for (size_t i = 0; i < length; ++i) buffer[i] = pc().CommandTail[i];
    return static_cast<int16_t>(length);
}

uint8_t environment_byte(uint16_t index) {
    return index < pc().Environment.size() ? pc().Environment[index] : 0;
}

// The companion's write functions. A created file lives in memory while it is
// open, as DOS buffers it, and reaches its host file on close; the directory
// entry (an empty file) is there from the create on.
namespace {

bool listed(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& host) {
    for (const std::filesystem::path& p : paths) {
        if (p == host) return true;
    }
    return false;
}

bool enforced_read_only(const std::filesystem::path& host) {
    return !pc().Writes.ReadOnlyNotEnforced && listed(pc().Writes.ReadOnly, host);
}

// The host path of a file that may not exist yet: its folder resolved as DOS
// would, then the last component matched without regard to case, or taken as
// written (in upper case, as DOS stores names) when there is none.
int16_t resolve_new_file(const uint8_t* dos_name, std::filesystem::path* host) {
    std::string text = text_of(dos_name);
    size_t cut = text.find_last_of("\\/");
    std::string folder, leaf;
    if (cut == std::string::npos) {
        size_t colon = text.size() >= 2 && text[1] == ':' ? 2 : 0;
        folder = text.substr(0, colon) + ".";
        leaf = text.substr(colon);
    } else {
        folder = cut == 0 || (cut == 2 && text[1] == ':') ? text.substr(0, cut + 1) : text.substr(0, cut);
        leaf = text.substr(cut + 1);
    }
    if (leaf.empty() || leaf == "." || leaf == "..") return DosPathNotFound;
    sim::Resolved where = sim::resolve(reinterpret_cast<const uint8_t*>(folder.c_str()),
                                       static_cast<int16_t>(folder.size()), sim::Want::Directory);
    if (where.Error != 0) return where.Error;
    std::string found = find_folder_entry(where.Host.string(), leaf);
    *host = where.Host / (found.empty() ? sim::upper(leaf) : found);
    return 0;
}

int16_t take_fault(int16_t& fault) {
    int16_t error = fault;
    fault = 0;
    return error;
}

}  // namespace

int16_t create_file(const uint8_t* name, int16_t length, uint16_t attributes, int16_t* handle) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    log("create " + text_of(dos_name) + " attributes " + std::to_string(attributes));
    if ((error = take_fault(pc().Writes.FailNextCreate)) != 0) return error;
    std::filesystem::path host;
    if ((error = resolve_new_file(dos_name, &host)) != 0) return error;
    if (std::filesystem::is_directory(host) || enforced_read_only(host)) return DosAccessDenied;
    if (pc().Files.size() >= MaxOpenFiles) return DosTooManyOpenFiles;
    std::ofstream(host, std::ios::binary | std::ios::trunc);
    *handle = pc().NextHandle++;
    pc().Files[*handle] = sim::OpenFile{{}, 0, host, true};
    return 0;
}

int16_t create_new_file(const uint8_t* name, int16_t length, uint16_t attributes, int16_t* handle) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    log("create new " + text_of(dos_name) + " attributes " + std::to_string(attributes));
    if ((error = take_fault(pc().Writes.FailNextCreate)) != 0) return error;
    std::filesystem::path host;
    if ((error = resolve_new_file(dos_name, &host)) != 0) return error;
    std::error_code ignored;
    if (std::filesystem::symlink_status(host, ignored).type() != std::filesystem::file_type::not_found)
        return DosFileExists;
    if (pc().Files.size() >= MaxOpenFiles) return DosTooManyOpenFiles;
    std::ofstream(host, std::ios::binary | std::ios::trunc);
    *handle = pc().NextHandle++;
    pc().Files[*handle] = sim::OpenFile{{}, 0, host, true};
    return 0;
}

int16_t file_attributes(const uint8_t* name, int16_t length, uint16_t* attributes) {
    *attributes = 0;
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    log("attributes " + text_of(dos_name));
    if ((error = take_fault(pc().Writes.FailNextAttributes)) != 0) return error;
    sim::Resolved file = sim::resolve(name, length, sim::Want::File);
    if (file.Error != 0) return file.Error;
    if (listed(pc().Writes.ReadOnly, file.Host)) *attributes = FileAttributeReadOnly;
    return 0;
}

int16_t lock_region(int16_t handle, uint32_t offset, uint32_t length) {
    auto it = pc().Files.find(handle);
    if (it == pc().Files.end()) return DosInvalidHandle;
    log("lock " + it->second.Host.filename().string());
    int16_t error = take_fault(pc().Writes.FailNextLock);
    if (error == 0) error = pc().Writes.LockAnswer;
    if (error != 0) return error;
    std::vector<sim::LockedRegion>& regions = pc().Locks[it->second.Host];
    for (const sim::LockedRegion& r : regions) {
        if (offset < r.Offset + r.Length && r.Offset < offset + length) return DosLockViolation;
    }
    regions.push_back({handle, offset, length});
    return 0;
}

int16_t unlock_region(int16_t handle, uint32_t offset, uint32_t length) {
    auto it = pc().Files.find(handle);
    if (it == pc().Files.end()) return DosInvalidHandle;
    log("unlock " + it->second.Host.filename().string());
    if (pc().Writes.LockAnswer != 0) return pc().Writes.LockAnswer;
    std::vector<sim::LockedRegion>& regions = pc().Locks[it->second.Host];
    for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].Owner == handle && regions[i].Offset == offset && regions[i].Length == length) {
            regions.erase(regions.begin() + static_cast<long>(i));
            return 0;
        }
    }
    return DosLockViolation;  // no such lock
}

int16_t write_block(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t* bytes_written) {
    *bytes_written = 0;
    auto it = pc().Files.find(handle);
    if (it == pc().Files.end()) return DosInvalidHandle;
    int16_t error = take_fault(pc().Writes.FailNextWrite);
    if (error != 0) return error;
    if (!it->second.Created) return DosAccessDenied;  // opened for reading only
    long room = pc().Writes.DiskFree;
    uint16_t take = room >= 0 && room < count ? static_cast<uint16_t>(room) : count;
    if (room >= 0) pc().Writes.DiskFree -= take;
    sim::OpenFile& file = it->second;
    if (file.Data.size() < file.Position + take) file.Data.resize(file.Position + take);
    for (uint16_t i = 0; i < take; ++i) file.Data[file.Position + i] = buffer[i];
    file.Position += take;
    *bytes_written = take;
    return 0;
}

int16_t close_file(int16_t handle) {
    auto it = pc().Files.find(handle);
    if (it == pc().Files.end()) return DosInvalidHandle;
    sim::OpenFile file = it->second;
    drop_locks(handle);
    pc().Files.erase(it);
    // A failed close still frees the handle, but what was written stays unsaved.
    int16_t error = take_fault(pc().Writes.FailNextClose);
    if (error != 0) return error;
    if (file.Created) {
        std::ofstream out(file.Host, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.Data.data()), static_cast<std::streamsize>(file.Data.size()));
    }
    return 0;
}

int16_t rename_file(const uint8_t* old_name, int16_t old_length, const uint8_t* new_name, int16_t new_length) {
    uint8_t from[DosNameBufferBytes], to[DosNameBufferBytes];
    int16_t error = make_dos_name(old_name, old_length, from);
    if (error == 0) error = make_dos_name(new_name, new_length, to);
    if (error != 0) return error;
    log("rename " + text_of(from) + " " + text_of(to));
    if ((error = take_fault(pc().Writes.FailNextRename)) != 0) return error;
    sim::Resolved source = sim::resolve(from, static_cast<int16_t>(text_of(from).size()), sim::Want::File);
    if (source.Error != 0) return source.Error;
    std::filesystem::path target;
    if ((error = resolve_new_file(to, &target)) != 0) return error;
    std::string to_text = text_of(to);
    char to_drive = to_text.size() >= 2 && to_text[1] == ':' ? static_cast<char>(toupper(static_cast<unsigned char>(to_text[0])))
                                                              : pc().CurrentDrive;
    if (to_drive != source.Drive) return DosNotSameDevice;
    if (std::filesystem::exists(target)) return DosAccessDenied;  // DOS does not replace
    std::error_code failed;
    std::filesystem::rename(source.Host, target, failed);
    return failed ? int16_t{DosAccessDenied} : int16_t{0};
}

int16_t delete_file(const uint8_t* name, int16_t length) {
    uint8_t dos_name[DosNameBufferBytes];
    int16_t error = make_dos_name(name, length, dos_name);
    if (error != 0) return error;
    log("delete " + text_of(dos_name));
    if ((error = take_fault(pc().Writes.FailNextDelete)) != 0) return error;
    sim::Resolved file = sim::resolve(dos_name, static_cast<int16_t>(text_of(dos_name).size()), sim::Want::File);
    if (file.Error != 0) return file.Error;
    if (enforced_read_only(file.Host)) return DosAccessDenied;
    // SHARE refuses to delete a file that is open; without it DOS deletes it.
    if (pc().Writes.LockAnswer != DosInvalidFunction) {
        for (const auto& [number, open] : pc().Files) {
            if (open.Host == file.Host) return DosAccessDenied;
        }
    }
    std::error_code failed;
    std::filesystem::remove(file.Host, failed);
    return failed ? int16_t{DosAccessDenied} : int16_t{0};
}

bool handle_is_device(int16_t handle) {
    auto it = pc().Files.find(handle);
    return it != pc().Files.end() && listed(pc().Writes.Devices, it->second.Host);
}
