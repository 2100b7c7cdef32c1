// The program entry of KESTA.COM.
#include "core/menu.h"

extern "C" int dos_main() { run_menu(); }
