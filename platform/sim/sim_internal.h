// What the simulated services share among themselves: path resolution on the
// simulated drives and the way terminate hands control back to the test.
#ifndef KESTA_PLATFORM_SIM_SIM_INTERNAL_H
#define KESTA_PLATFORM_SIM_SIM_INTERNAL_H

#include <stdint.h>

#include <filesystem>
#include <string>

namespace sim {

// Thrown by terminate_process and caught by run(); the core keeps nothing that
// needs unwinding, so leaving it this way is safe.
struct Terminated {};

// A DOS path resolved on the simulated drives.
struct Resolved {
    int16_t Error;                 // 0, or the DOS error code (2, 3, 5, or a critical error)
    char Drive;
    std::string Directory;         // DOS form of the path, no drive and leading "\"
    std::filesystem::path Host;
    bool IsDirectory;
};

enum class Want { File, Directory, Program };

// Resolves the counted name by the shared DOS path rules (dos_path.h); names
// are matched without regard to case, as DOS does. A guarded call (every file
// and directory call of the menu, and the load of an exec) meets the critical
// errors queued for it.
Resolved resolve(const uint8_t* name, int16_t length, Want want, bool guarded = true);

// -1, or the device code of a critical error that the call in progress raises
// on drive: the next of CriticalErrors while there are any, else code 2
// when the drive is not ready.
int16_t take_critical_error(char drive);

std::string upper(std::string text);

}  // namespace sim

#endif
