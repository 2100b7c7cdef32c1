// kesta: the menu in a Linux terminal. The process's folder is its home.
#include <stdio.h>
#include <string.h>

#include "core/menu.h"
#include "platform/host/standard_files.h"
#include "platform/terminal/host_platform.h"
#include "platform/terminal/terminal_screen.h"

int main(int argc, char** argv) {
    open_closed_standard_files();
    // --help or --version alone is answered here; every other command line
    // (/mo and the rest) is the menu's own.
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs("usage: kesta [/mo]   the start menu of the current folder (its home)\n"
              "       kesta --help | --version\n"
              "The home holds Screen.VX and the page files 1, 2 ...; see kesta(1).\n"
              "\n"
              "Report bugs to <" KESTA_BUG_ADDRESS ">.\n",
              stdout);
        return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        fputs("kesta (Menu Kesta) " KESTA_VERSION "\n", stdout);
        return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    }
    host_dos_start(argc, argv);
    terminal_open();
    run_menu();
}
