// TALVERN: the menu's companion program (screen saver, messages, page editor).
#include <locale.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "companion/invocation.h"
#include "companion/jobs.h"
#include "companion/terminal_ui.h"
#include "tools/common/shown_text.h"
#include "host/standard_files.h"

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
    setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    Invocation call = parse_invocation(args);
    if (call.job == Job::Help) {
        fputs(Usage, stdout);
        return 0;
    }
    if (!call.error.empty()) {
        fprintf(stderr, "TALVERN: %s\n", escaped(call.error).c_str());
        return 2;
    }
    // A key without a function leaves at once, before the screen is touched.
    if (call.job == Job::WriteData && !is_edit_key(call.scan_code)) return 0;

    // The menu starts the companion in its home folder.
    const std::string folder = ".";
    int status = 0;
    std::string error;
    try {
        open_terminal(call.mono);
        switch (call.job) {
            case Job::ScreenSaver: run_screen_saver(); break;
            case Job::Messages: show_messages(folder); break;
            default: status = edit_page(folder, call.page, call.scan_code, error); break;
        }
        close_terminal();
        pass_on_stop_signal();
    } catch (...) {
        close_terminal();
        fprintf(stderr, "TALVERN: stopped by an unexpected failure\n");
        return 1;
    }
    if (status != 0 && !error.empty()) fprintf(stderr, "TALVERN: %s\n", escaped(error).c_str());
    return status;
}
