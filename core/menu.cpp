// The program entry shared by every platform: start-up, then the main loop.
#include "core/menu.h"

#include "core/main_loop.h"
#include "core/start_up.h"

void run_menu() {
    start_up();
    main_loop();
}
