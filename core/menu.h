// The menu's program entry: what each platform's program entry runs.
#ifndef KESTA_CORE_MENU_H
#define KESTA_CORE_MENU_H

// start_up, then main_loop; never returns.
[[noreturn]] void run_menu();

#endif
