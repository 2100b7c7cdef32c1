// kesta: the menu in a Linux terminal. The process's folder is its home.
#include "core/menu.h"
#include "host/standard_files.h"
#include "platform/terminal/host_platform.h"
#include "platform/terminal/terminal_screen.h"

int main(int argc, char** argv) {
    open_closed_standard_files();
    host_dos_start(argc, argv);
    terminal_open();
    run_menu();
}
