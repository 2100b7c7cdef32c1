// The program entry of KESTA.COM: the menu, or a one-line message when the memory block could not be cut.
#include "core/menu.h"
#include "platform/dos_services.h"

extern "C" uint8_t crt_resize_ok;

extern "C" int dos_main() {
    if (!crt_resize_ok) {
        // The block DOS gave is smaller than the program with its stack.
        static const char message[] = "kesta: not enough memory";
        terminate_process(1, reinterpret_cast<const uint8_t*>(message), sizeof message - 1);
    }
    run_menu();
}
