// talvern: the companion on the Linux terminal, through the menu's terminal
// platform. The process's folder is the menu's home, where the pages are.
#include <stdio.h>

#include "companion/jobs/command_line.h"
#include "companion/jobs/talvern.h"
#include "host/standard_files.h"
#include "platform/dos_services.h"
#include "platform/terminal/host_platform.h"
#include "platform/terminal/terminal_screen.h"

namespace {

const char Usage[] =
    "usage: TALVERN/scrsave[/mo]                 screen saver until a key or a click\n"
    "       TALVERN/message[/mo]                 the messages of MESSAGES.TXT\n"
    "       TALVERN PAGE SCANCODE/writedata[/mo] edit page PAGE (1-999) for the function\n"
    "                                            key SCANCODE (1-255): F1 59 help,\n"
    "                                            F2 60 edit, F3 61 swap, F4 62 clear\n";

}  // namespace

int main(int argc, char** argv) {
    open_closed_standard_files();
    host_dos_start(argc, argv);
    // What needs no terminal is answered before one is asked for: the usage, a
    // refused command line, a key without a function.
    uint8_t tail[127];
    int16_t length = command_tail(tail);
    TalvernCall call = parse_talvern_tail(tail, length);
    if (call.Job == JobHelp) {
        fputs(Usage, stdout);
        return 0;
    }
    if (call.Job == JobNone) {
        fprintf(stderr, "TALVERN: %s\n", call.Refusal);
        return 2;
    }
    if (call.Job == JobWriteData && !is_edit_key(call.ScanCode)) return 0;
    terminal_program_name = "TALVERN";
    terminal_open();
    run_talvern();
}
