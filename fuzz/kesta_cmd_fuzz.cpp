// Fuzzes kesta-cmd's reading of "/C text": any text, with programs to find in the
// current folder and on the search path. A line runs directly only when the
// shell would have read the same words (DOS switches after a program's name
// aside); anything else goes whole to /bin/sh. The DOS words read first
// ("D:", CLS, SET, VER) are checked against the line they came from.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "interpreter/command_line.h"
#include "interpreter/dos_words.h"

namespace {

std::string folder, search_path;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// True when an unquoted POSIX shell line could mean more than its words:
// operators, quoting, expansions, globs, comments, assignments, line ends.
bool shell_would_interpret(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (strchr("|&;<>()$`\\\"'*?[\n", c) && c != 0) return true;
        bool word_start = i == 0 || blank(line[i - 1]);
        if (word_start && (c == '#' || c == '~')) return true;
        if (c == '=') return true;  // an assignment in front of the command
    }
    return false;
}

bool is_set(const std::string& word) { return upper(word) == "SET"; }

// A DOS word is what the line holds: a lone word for D:, CLS, VER and SET,
// and for SET NAME=value the name and value are the end of the line exactly.
void check_dos_word(const std::string& line) {
    DosWord word = read_dos_word(line);
    std::vector<std::string> words = split_words(line);
    switch (word.kind) {
        case DosWord::None:
            FUZZ_CHECK(words.empty() || !is_set(words[0]), "every set line is SET's or the shell's");
            if (words.size() == 1) {
                const std::string name = upper(words[0]);
                FUZZ_CHECK(name != "CLS" && name != "VER" && !(name.size() == 2 && name[1] == ':' &&
                                                                name[0] >= 'A' && name[0] <= 'Z'),
                           "a lone DOS word is read as one");
            }
            return;
        case DosWord::ShellSet:
            FUZZ_CHECK(words.size() >= 2 && is_set(words[0]), "the shell's set has arguments");
            return;
        case DosWord::SetValue: {
            FUZZ_CHECK(words.size() >= 2 && is_set(words[0]), "SET NAME=value starts with SET");
            FUZZ_CHECK(!word.name.empty() && word.name.find_first_of("= \t\r\n") == std::string::npos,
                       "a name holds no blank and no =");
            FUZZ_CHECK(word.name[0] != '-' && word.name[0] != '+', "an option is never a name");
            const std::string tail = word.name + "=" + word.value;
            FUZZ_CHECK(line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0,
                       "the value is the rest of the line, as typed");
            FUZZ_CHECK(words[1].compare(0, word.name.size() + 1, word.name + "=") == 0, "the name is SET's next word");
            return;
        }
        case DosWord::Drive:
            FUZZ_CHECK(words.size() == 1 && words[0].size() == 2 && words[0][0] == word.drive && words[0][1] == ':',
                       "a drive is a letter and a colon alone");
            return;
        case DosWord::Cls:
        case DosWord::Ver:
        case DosWord::SetList:
            FUZZ_CHECK(words.size() == 1 && upper(words[0]) == (word.kind == DosWord::Cls   ? "CLS"
                                                                : word.kind == DosWord::Ver ? "VER"
                                                                                            : "SET"),
                       "CLS, VER and SET alone are one word");
            return;
    }
}

void make_program(const std::string& path, mode_t mode) {
    FILE* f = fopen(path.c_str(), "w");
    FUZZ_CHECK(f != nullptr, "a program file for the search");
    fclose(f);
    chmod(path.c_str(), mode);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kesta-cmd-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr, "a temporary folder");
    folder = std::string(pattern) + "/here";
    std::string other = std::string(pattern) + "/path";
    std::filesystem::create_directories(folder + "/sub");
    std::filesystem::create_directories(other);
    make_program(folder + "/prog", 0755);
    make_program(folder + "/RUN.COM", 0755);
    make_program(folder + "/Tool.exe", 0755);
    make_program(folder + "/plain", 0644);  // not executable: never run
    make_program(other + "/elsewhere", 0755);
    search_path = other + "::/nonexistent";
    static std::string root = pattern;
    atexit([] { std::error_code ignored; std::filesystem::remove_all(root, ignored); });
    return 0;
}

// Input: the words after "/C", separated by zero bytes (each is one argument of
// kesta-cmd, joined with blanks as it joins them).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    for (char& c : line)
        if (c == 0) c = ' ';

    check_dos_word(line);
    std::vector<std::string> args = command_arguments(line, folder, search_path);
    FUZZ_CHECK(!args.empty(), "there is a program to run");
    if (args[0] == "/bin/sh") {
        FUZZ_CHECK(args.size() == 3 && args[1] == "-c" && args[2] == line, "the shell gets the line unchanged");
        return 0;
    }
    FUZZ_CHECK(!shell_would_interpret(line), "only plain words run without the shell");
    struct stat info;
    FUZZ_CHECK(stat(args[0].c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(args[0].c_str(), X_OK) == 0,
               "a direct program is an executable file");
    std::string base = args[0].substr(args[0].rfind('/') + 1);
    std::string where = args[0].substr(0, args[0].rfind('/'));
    FUZZ_CHECK(where == folder || where == search_path.substr(0, search_path.find(':')),
               "programs come from the current folder or the search path");

    // The words are the line's own: the program's name (perhaps without its
    // suffix), then the other words, nothing lost, nothing added.
    std::string squeezed, words;
    for (char c : line)
        if (!blank(c)) squeezed += c;
    for (size_t i = 1; i < args.size(); ++i) {
        FUZZ_CHECK(!args[i].empty(), "no empty word");
        for (char c : args[i]) FUZZ_CHECK(!blank(c), "a word holds no blank");
        words += args[i];
    }
    FUZZ_CHECK(squeezed.size() >= words.size() &&
                   squeezed.compare(squeezed.size() - words.size(), words.size(), words) == 0,
               "the words are the line's");
    std::string name = upper(squeezed.substr(0, squeezed.size() - words.size()));
    std::string file = upper(base);
    bool named = name == file;
    for (const char* suffix : {".COM", ".EXE", ".BAT"}) named = named || name + suffix == file;
    FUZZ_CHECK(named, "the program is the one the first word names");

    // A "/" in the first word splits off DOS switches only where no file or
    // folder of that path is there.
    size_t start = line.find_first_not_of(" \t\r\n");
    std::string word = line.substr(start, line.find_first_of(" \t\r\n", start) - start);
    size_t slash = word.find('/');
    if (slash != std::string::npos) {
        FUZZ_CHECK(args.size() >= 2 && args[1] == word.substr(slash), "the switches are what follows the name");
        struct stat there;
        FUZZ_CHECK(lstat((folder + "/" + word).c_str(), &there) != 0, "an existing path is never split");
        FUZZ_CHECK(word.compare(0, slash, "sub") != 0, "a folder's name is never a program's");
    }

    return 0;
}
