// kesta-vx: encodes a designed background into "Screen.VX", decodes one back, previews one.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/standard_files.h"
#include "tools/common/files.h"
#include "tools/common/shown_text.h"
#include "tools/vx/screen_source.h"

namespace {

const char Usage[] =
    "usage: kesta-vx encode SOURCE -o FILE   encode a screen source into a Screen.VX file\n"
    "       kesta-vx decode FILE [-o SOURCE] write the source of a Screen.VX file\n"
    "                                        (standard output without -o)\n"
    "       kesta-vx show [--mono] FILE      preview a Screen.VX file in its colours\n"
    "       kesta-vx --help\n";

int refuse(const std::string& message) {
    fprintf(stderr, "kesta-vx: %s\n", escaped(message).c_str());
    return 1;
}

struct Arguments {
    std::string command;
    std::string input;
    std::string output;
    bool mono = false;
    bool help = false;
};

// Returns an empty string when the arguments are well formed, else the reason.
std::string parse_arguments(int argc, char** argv, Arguments& args) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            args.help = true;
        } else if (a == "-o") {
            if (i + 1 >= argc) return "-o needs a file name";
            if (!args.output.empty()) return "-o given twice";
            args.output = argv[++i];
            if (args.output.empty()) return "-o needs a file name";
        } else if (a == "--mono") {
            args.mono = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            words.push_back(a);
        }
    }
    if (args.help) return "";
    if (words.empty()) return "no command; try kesta-vx --help";
    args.command = words[0];
    if (args.command != "encode" && args.command != "decode" && args.command != "show")
        return "unknown command " + args.command;
    if (words.size() != 2) return args.command + " takes one file";
    args.input = words[1];
    if (args.command == "encode" && args.output.empty()) return "encode needs -o FILE";
    if (args.command == "show" && !args.output.empty()) return "show writes no file";
    if (args.command != "show" && args.mono) return "--mono belongs to show";
    return "";
}

bool read_packed(const std::string& path, std::string& data, std::string& error) {
    if (!read_whole_file(path, data, error)) {
        error = path + ": " + error;
        return false;
    }
    if (data.size() < static_cast<size_t>(PackedScreenBytes)) {
        error = path + ": holds fewer than 548 bytes";
        return false;
    }
    return true;
}

int encode(const Arguments& args) {
    std::string text, error;
    if (!read_whole_file(args.input, text, error)) return refuse(args.input + ": " + error);
    DesignedScreen screen;
    if (!parse_screen_source(text, screen, error)) return refuse(args.input + ": " + error);
    std::vector<uint8_t> packed = encode_screen(screen);
    if (packed.size() > static_cast<size_t>(PackedScreenBytes)) {
        return refuse(args.input + ": the screen encodes to " + std::to_string(packed.size()) +
                      " bytes, " + std::to_string(packed.size() - PackedScreenBytes) +
                      " more than the 548 that fit; nothing written");
    }
    packed.resize(PackedScreenBytes, 0);
    if (!replace_file(args.output, packed.data(), packed.size(), error))
        return refuse(args.output + ": " + error);
    return 0;
}

int decode(const Arguments& args) {
    std::string data, error;
    if (!read_packed(args.input, data, error)) return refuse(error);
    DesignedScreen screen;
    const auto* packed = reinterpret_cast<const uint8_t*>(data.data());
    unpack_screen(packed, screen);
    std::string source = format_screen_source(screen);
    if (args.output.empty()) {
        fwrite(source.data(), 1, source.size(), stdout);
        if (fflush(stdout) != 0) return refuse("standard output: write failed");
    } else if (!replace_file(args.output, source.data(), source.size(), error)) {
        return refuse(args.output + ": " + error);
    }
    // Encoding the decoded screen gives the canonical bytes; say so when the
    // file holds something else in its first 548 bytes (other runs, a damaged
    // encoding or bytes after the end), so that re-encoding is no surprise.
    std::vector<uint8_t> canonical = encode_screen(screen);
    canonical.resize(PackedScreenBytes, 0);
    if (memcmp(canonical.data(), packed, PackedScreenBytes) != 0)
        fprintf(stderr, "kesta-vx: note: %s differs from the canonical encoding of its screen\n",
                escaped(args.input).c_str());
    return 0;
}

int show(const Arguments& args) {
    std::string data, error;
    if (!read_packed(args.input, data, error)) return refuse(error);
    DesignedScreen screen;
    unpack_screen(reinterpret_cast<const uint8_t*>(data.data()), screen);
    std::string picture = render_screen(screen, args.mono);
    fwrite(picture.data(), 1, picture.size(), stdout);
    return fflush(stdout) == 0 ? 0 : refuse("standard output: write failed");
}

}  // namespace

int main(int argc, char** argv) {
    open_closed_standard_files();
    Arguments args;
    std::string problem = parse_arguments(argc, argv, args);
    if (args.help) {
        fputs(Usage, stdout);
        return 0;
    }
    if (!problem.empty()) return refuse(problem);
    if (args.command == "encode") return encode(args);
    if (args.command == "decode") return decode(args);
    return show(args);
}
