// Finding the mouse driver: the test of its vector, then its reset.
#include "core/mouse_driver.h"

#include "core/dos_services.h"
#include "core/pc_console.h"

namespace {

enum : uint16_t { AllButtonsUnknown = 0xFFFF, TwoButtons = 2 };
enum : uint8_t { BareInterruptReturn = 0xCF };  // IRET: a vector that leads nowhere

}  // namespace

int16_t mouse_driver_buttons() {
    InterruptVector vector = get_interrupt_vector(MouseInterrupt);
    bool no_driver = (vector.Segment == 0 && vector.Offset == 0) ||
                     peek_byte(vector.Segment, vector.Offset) == BareInterruptReturn;
    if (no_driver) return 0;
    uint16_t buttons = 0;
    if (mouse_reset(&buttons) == 0) return 0;
    if (buttons == AllButtonsUnknown) buttons = TwoButtons;
    return static_cast<int16_t>(buttons);
}

bool mouse_driver_usable(int16_t buttons) {
    if (buttons <= 0) return false;
    return get_interrupt_vector(MouseInterrupt).Segment != 0 && mouse_state_size() != 0;
}
