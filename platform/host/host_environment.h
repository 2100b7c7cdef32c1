// The DOS environment block the menu reads, built from the host's environment.
#ifndef KESTA_TERMINAL_HOST_ENVIRONMENT_H
#define KESTA_TERMINAL_HOST_ENVIRONMENT_H

#include <stdint.h>

#include <string>
#include <vector>

enum : int {
    EnvironmentBlockMax = 0x10000,  // the menu reads the block with a 16-bit index
};

struct EnvironmentBlock {
    std::vector<uint8_t> Bytes;  // name=value entries, each ended by a zero byte, then one more
    bool Cut;                    // the block holds only the entries that fit in EnvironmentBlockMax
    bool ComspecUnspellable;     // COMSPEC has a character code page 437 cannot spell
};

// The block for the host's entries (UTF-8, null-ended list): each entry in code
// page 437 where it can be spelt so, else as its bytes. COMSPEC comes first, so
// that a long environment never hides it; where the host sets none,
// "COMSPEC=" + default_comspec stands in (when that is not empty), as DOS sets
// it at boot. Whole entries that would not fit in EnvironmentBlockMax bytes
// are left out.
EnvironmentBlock build_environment_block(char* const* entries, const std::string& default_comspec);

// The kesta-cmd beside the program file (/proc/self/exe's folder), or "" when
// the program file cannot be found.
std::string kesta_cmd_beside_program();

#endif
