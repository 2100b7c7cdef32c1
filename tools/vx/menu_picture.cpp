// The menu's own code paints the screen: the simulated PC stands for the
// machine, so that a picture shows the cells the menu would, not a copy of its
// layout.
#include "tools/vx/menu_picture.h"

#include <vector>

#include "core/main_loop.h"
#include "core/menu_state.h"
#include "core/start_up.h"
#include "platform/sim/sim_pc.h"

bool paint_menu_screen(const DesignedScreen& background, const std::string& page, const MenuMoment& moment,
                       DesignedScreen& shown, std::string& error) {
    std::vector<uint8_t> packed = encode_screen(background);
    if (packed.size() > static_cast<size_t>(PackedScreenBytes)) {
        error = "the background encodes to more than the 548 bytes of Screen.VX; the menu cannot show it";
        return false;
    }
    packed.resize(PackedScreenBytes, 0);
    sim::reset();
    menu = MenuState{};
    sim::write_file("C:\\MENU\\Screen.VX", packed);
    sim::write_file("C:\\MENU\\1", std::vector<uint8_t>(page.begin(), page.end()));
    sim::pc().Time = {moment.hour, moment.minute, 0, 0};
    sim::pc().Date = {moment.year, moment.month, moment.day};
    int ended = sim::run([] {
        start_up();
        enter_menu();
        run_pass();
    });
    if (ended != -1) {
        error = "the menu did not show the page" +
                (sim::pc().Message.empty() ? std::string() : ": " + sim::pc().Message);
        return false;
    }
    for (int i = 0; i < ScreenCells; ++i) {
        shown.characters[i] = static_cast<uint8_t>(sim::pc().Video[i] & 0xFF);
        shown.attributes[i] = static_cast<uint8_t>(sim::pc().Video[i] >> 8);
    }
    return true;
}
