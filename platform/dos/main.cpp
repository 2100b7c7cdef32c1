// The program entry of KESTA.COM.
#include "core/menu.h"
#include "platform/dos/text_mode.h"

extern "C" int dos_main() {
    dos::ensure_text_screen();  // a program before the menu may have left another mode
    run_menu();
}
