// Fuzzes what kesta-cmd reads between lines: the built-in cd's line, and the
// report a shell line hands back (its environment and folder).
// Input: a first byte that picks the case, then its bytes.
//   0: a folder name, quoted as a user would type it (byte 1 picks single
//      quotes, double quotes or backslashes): cd reads back the name itself.
//   1: any cd line: read without fault, and a line of plain words is its own text.
//   2: any report: read without fault; what the session keeps is well formed
//      and holds the names no shell can hold.
//   3: a report as the shell writes it: read back exactly.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "interpreter/cd_argument.h"
#include "interpreter/shell_report.h"

namespace {

std::string single_quoted(const std::string& name) {
    std::string out = "'";
    for (char c : name) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string double_quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (strchr("$`\"\\", c) != nullptr) out += '\\';
        out += c;
    }
    return out + "\"";
}

// Every character a shell treats specially, escaped with a backslash.
std::string backslashed(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (strchr(" \t\r'\"\\$`|&;<>()*?[]#~", c) != nullptr) out += '\\';
        out += c;
    }
    return out;
}

void quoted_name(const std::string& bytes) {
    if (bytes.empty()) return;
    std::string name;
    for (size_t i = 1; i < bytes.size(); ++i)
        if (bytes[i] != '\0') name += bytes[i];
    int form = static_cast<unsigned char>(bytes[0]) % 3;
    if (form == 2 && name.find('\n') != std::string::npos) return;  // an unquoted line feed ends the command
    std::string typed = form == 0 ? single_quoted(name) : form == 1 ? double_quoted(name) : backslashed(name);
    CdArgument got = read_cd_line("cd " + typed);
    if (name.size() > 1 && name[0] == '-') {
        FUZZ_CHECK(got.kind == CdArgument::ForShell, "an option is the shell's cd's");
        return;
    }
    FUZZ_CHECK(got.kind == CdArgument::Folder, "a quoted name is a folder for cd");
    FUZZ_CHECK(got.text == name, "cd reads back the name that was quoted");
    FUZZ_CHECK(!got.tilde, "a quoted ~ is no home folder");
    FUZZ_CHECK(got.given == !typed.empty(), "an argument is there when one was typed");
}

void any_cd_line(const std::string& bytes) {
    std::string line = "cd " + bytes;
    CdArgument got = read_cd_line(line);
    FUZZ_CHECK(got.kind != CdArgument::NotCd, "a line starting with \"cd \" is a cd");
    if (got.kind != CdArgument::Folder) {
        FUZZ_CHECK(got.text.empty(), "only a folder has a text");
        return;
    }
    FUZZ_CHECK(got.text.size() <= bytes.size(), "taking quotes off adds nothing");
    if (bytes.find_first_of(std::string("'\"\\|&;<>()*?[]$`#\n\0", 20)) == std::string::npos) {
        size_t first = bytes.find_first_not_of(" \t\r");
        size_t last = bytes.find_last_not_of(" \t\r");
        std::string plain = first == std::string::npos ? std::string() : bytes.substr(first, last - first + 1);
        if (plain.size() > 1 && plain[0] == '-') return;
        FUZZ_CHECK(got.text == plain, "plain words are their own text");
    }
}

void check_kept(const std::vector<std::string>& before, const ShellReport& report) {
    std::vector<std::string> after = environment_after(before, report, "/folder");
    int pwd = 0;
    for (const std::string& entry : after) {
        FUZZ_CHECK(entry.find('=') != std::string::npos, "every entry is NAME=value");
        FUZZ_CHECK(entry.find('\0') == std::string::npos, "no entry holds a zero byte");
        if (entry.compare(0, 4, "PWD=") == 0) {
            FUZZ_CHECK(entry == "PWD=/folder", "PWD is the folder");
            ++pwd;
        }
    }
    FUZZ_CHECK(pwd >= 1, "PWD is there");
    for (const std::string& entry : before) {
        std::string name = entry.substr(0, entry.find('='));
        if (is_shell_name(name) && report.environment_read) continue;
        bool kept = false;
        for (const std::string& e : after) kept = kept || e.compare(0, name.size() + 1, name + "=") == 0;
        FUZZ_CHECK(kept, "a name no shell holds is kept");
    }
}

void any_report(const std::string& bytes) {
    ShellReport report;
    if (!parse_shell_report(bytes, report)) return;
    FUZZ_CHECK(report.folder.empty() || report.folder[0] == '/', "the folder is absolute");
    FUZZ_CHECK(report.mask <= 0777, "the mask is a mask");
    FUZZ_CHECK(report.environment_read == (report.environment_status == 0), "env's status says whether it ran");
    check_kept({"A-B=1", "x.y=2", "HOME=/h", "PWD=.."}, report);
}

void written_report(const std::string& bytes) {
    // Entries between 01h bytes, the last piece the folder; the first byte is
    // env's status (its lowest bit) and the mask (its others).
    if (bytes.empty()) return;
    int status = static_cast<unsigned char>(bytes[0]) % 2 == 0 ? 0 : 126;
    std::vector<std::string> pieces{std::string()};
    for (size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == '\x01') pieces.emplace_back();
        else if (bytes[i] != '\0') pieces.back() += bytes[i];
    }
    std::string folder = "/" + pieces.back();
    pieces.pop_back();
    std::vector<std::string> environment;
    for (std::string& piece : pieces) environment.push_back("N" + piece + "=v");
    std::string data;
    if (status == 0)
        for (const std::string& entry : environment) data += entry + '\0';
    const unsigned mask = static_cast<unsigned char>(bytes[0]) & 077;
    char mask_text[8];
    snprintf(mask_text, sizeof mask_text, "%04o", mask);
    data += '\0' + std::to_string(status) + "\n" + mask_text + "\n" + folder + "\n";
    ShellReport report;
    FUZZ_CHECK(parse_shell_report(data, report), "a whole report is read");
    FUZZ_CHECK(report.folder == folder, "the folder is read back");
    FUZZ_CHECK(report.environment_status == status, "env's status is read back");
    FUZZ_CHECK(report.mask == mask, "the mask is read back");
    if (status == 0) FUZZ_CHECK(report.environment == environment, "the environment is read back");
    check_kept(environment, report);
    for (size_t cut = 0; cut + 1 < data.size(); cut += 1 + data.size() / 8)
        parse_shell_report(data.substr(0, cut), report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: quoted_name(bytes); break;
        case 1: any_cd_line(bytes); break;
        case 2: any_report(bytes); break;
        default: written_report(bytes); break;
    }
    return 0;
}
