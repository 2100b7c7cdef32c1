// The one MenuState of the program.
#include "core/menu_state.h"

MenuState menu;
