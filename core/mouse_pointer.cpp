// Guarded pointer hide and show: the mouse driver is called only when it is in use.
#include "core/mouse_pointer.h"

#include "core/menu_state.h"
#include "core/pc_console.h"

void guarded_hide() {
    if (menu.MouseAvailable) mouse_hide_pointer();
    menu.PointerShown = false;
}

void guarded_show() {
    if (menu.MouseAvailable) mouse_show_pointer();
    menu.PointerShown = menu.MouseAvailable;
}
