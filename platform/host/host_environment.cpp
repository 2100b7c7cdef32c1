// The DOS environment block from the host's environment.
#include "platform/host/host_environment.h"

#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "codepage/cp437_text.h"

namespace {

const char ComspecName[] = "COMSPEC=";

bool is_comspec(const char* entry) { return strncmp(entry, ComspecName, sizeof ComspecName - 1) == 0; }

// The entry in code page 437, or as it stands when it cannot be spelt so.
std::string dos_spelling(const std::string& entry, bool* spelt) {
    std::string out;
    *spelt = utf8_name_to_cp437(entry, &out);
    return *spelt ? out : entry;
}

// Whether entry takes more than room bytes in the block however it is
// spelt: its code page 437 spelling takes one byte a character, and its own
// bytes, where it has none, take more. Reads no further than room characters.
bool cannot_fit(const char* entry, size_t room) {
    size_t characters = 0;
    for (const char* c = entry; *c != 0; ++c)
        if ((static_cast<uint8_t>(*c) & 0xC0) != 0x80 && ++characters > room) return true;
    return false;
}

}  // namespace

EnvironmentBlock build_environment_block(char* const* entries, const std::string& default_comspec) {
    EnvironmentBlock block{{}, false, false};
    const char* comspec = nullptr;
    for (char* const* entry = entries; entry && *entry; ++entry)
        if (is_comspec(*entry)) {
            comspec = *entry;
            break;
        }
    std::string comspec_entry = comspec ? std::string(comspec)
                                        : default_comspec.empty() ? std::string()
                                                                  : ComspecName + default_comspec;
    // The entry, its zero byte and the block's closing zero byte must fit.
    // An environment of a megabyte is spelt only as far as the block's 64 KB
    // go: an entry that cannot fit even at one byte a character is left out
    // unread, so that the menu's start does not grow with the environment.
    auto add = [&block](const std::string& entry, bool* spelt) {
        std::string dos = dos_spelling(entry, spelt);
        if (block.Bytes.size() + dos.size() + 2 > EnvironmentBlockMax) {
            block.Cut = true;
            return;
        }
        block.Bytes.insert(block.Bytes.end(), dos.begin(), dos.end());
        block.Bytes.push_back(0);
    };
    bool spelt = true;
    if (!comspec_entry.empty()) {
        add(comspec_entry, &spelt);
        block.ComspecUnspellable = !spelt;
    }
    for (char* const* entry = entries; entry && *entry; ++entry) {
        if (*entry == comspec) continue;
        const size_t used = block.Bytes.size() + 2;
        if (used > EnvironmentBlockMax || cannot_fit(*entry, EnvironmentBlockMax - used)) {
            block.Cut = true;
            continue;
        }
        add(*entry, &spelt);
    }
    block.Bytes.push_back(0);
    return block;
}

std::string kesta_cmd_beside_program() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string program(path, static_cast<size_t>(n));
    size_t slash = program.rfind('/');
    if (slash == std::string::npos) return std::string();
    return program.substr(0, slash + 1) + "kesta-cmd";
}
