// talvern: the companion on the Linux terminal, through the menu's terminal
// platform. The process's folder is the menu's home, where the pages are.
//
// The command line follows the tools: --help and --version, given alone, on
// standard output with status 0; a refused command line is status 2 and one
// line on standard error; any other failure is status 1. Every other command
// line is the menu's ("/scrsave", "/message", "3 59/writedata", each with an
// optional "/mo") and goes to the jobs as the menu wrote it.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "codepage/shown_text.h"
#include "companion/jobs/command_line.h"
#include "companion/jobs/talvern.h"
#include "platform/host/standard_files.h"
#include "core/dos_services.h"
#include "platform/terminal/host_platform.h"
#include "platform/terminal/terminal_screen.h"

namespace {

const char Program[] = "talvern";

const char Usage[] =
    "usage: talvern /scrsave[/mo]                 screen saver until a key or a click\n"
    "       talvern /message[/mo]                 the messages of MESSAGES.TXT\n"
    "       talvern PAGE SCANCODE/writedata[/mo]  edit page PAGE (1-999) for the function\n"
    "                                             key SCANCODE (1-255): F1 59 help,\n"
    "                                             F2 60 edit, F3 61 swap, F4 62 clear\n"
    "       talvern --help | --version\n"
    "The menu runs it as TALVERN.exe of its home, the current folder; see talvern(1).\n"
    "\n"
    "Report bugs to <" KESTA_BUG_ADDRESS ">.\n";

const char Version[] = "talvern (Menu Kesta) " KESTA_VERSION "\n";

// Straight to the descriptor, so that a failed write (a full disk, a closed
// pipe) is seen and reported; the status.
int print(const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t put = write(STDOUT_FILENO, text, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            fprintf(stderr, "%s: standard output: %s\n", Program, put < 0 ? strerror(errno) : "nothing written");
            return 1;
        }
        text += put;
        left -= static_cast<size_t>(put);
    }
    return 0;
}

// "talvern: unknown option --x" and the like; the control bytes of a word from
// the command line show escaped (\x1B), so the message cannot drive the terminal.
int refuse(const char* first, const char* second = nullptr) {
    const char* const parts[2] = {first, second};
    fprintf(stderr, "%s:", Program);
    for (const char* part : parts)
        if (part != nullptr) fprintf(stderr, " %s", escaped(part).c_str());
    fputc('\n', stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    open_closed_standard_files();
    terminal_program_name = Program;
    if (argc == 2 && strcmp(argv[1], "--help") == 0) return print(Usage);
    if (argc == 2 && strcmp(argv[1], "--version") == 0) return print(Version);
    // The menu's command lines hold no word that starts with "--".
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "--version") == 0)
            return refuse(argv[i], "is given alone");
        if (strncmp(argv[i], "--", 2) == 0) return refuse("unknown option", argv[i]);
    }
    host_dos_start(argc, argv);
    // What needs no terminal is answered before one is asked for: the usage
    // ("/?"), a refused command line, a key without a function.
    uint8_t tail[127];
    int16_t length = command_tail(tail);
    TalvernCall call = parse_talvern_tail(tail, length);
    if (call.Job == JobHelp) return print(Usage);
    if (call.Job == JobNone) return refuse(call.Refusal);
    if (call.Job == JobWriteData && !is_edit_key(call.ScanCode)) return 0;
    terminal_open();
    run_talvern(Program);
}
