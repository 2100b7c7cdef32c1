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

}  // namespace

EnvironmentBlock build_environment_block(char* const* entries, const std::string& default_comspec) {
    EnvironmentBlock block{{}, false, false};
    std::vector<std::string> ordered;
    const char* comspec = nullptr;
    for (char* const* entry = entries; entry && *entry; ++entry)
        if (is_comspec(*entry)) {
            comspec = *entry;
            break;
        }
    std::string comspec_entry = comspec ? std::string(comspec)
                                        : default_comspec.empty() ? std::string()
                                                                  : ComspecName + default_comspec;
    if (!comspec_entry.empty()) ordered.push_back(comspec_entry);
    for (char* const* entry = entries; entry && *entry; ++entry)
        if (*entry != comspec) ordered.push_back(*entry);
    for (size_t i = 0; i < ordered.size(); ++i) {
        bool spelt;
        std::string dos = dos_spelling(ordered[i], &spelt);
        if (i == 0 && !comspec_entry.empty()) block.ComspecUnspellable = !spelt;
        // The entry, its zero byte and the block's closing zero byte must fit.
        if (block.Bytes.size() + dos.size() + 2 > EnvironmentBlockMax) {
            block.Cut = true;
            continue;
        }
        block.Bytes.insert(block.Bytes.end(), dos.begin(), dos.end());
        block.Bytes.push_back(0);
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
