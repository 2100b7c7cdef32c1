// Start-up: the menu state filled from the command tail, the home location,
// "Screen.VX" and the mouse driver.
#include "core/start_up.h"

#include "core/dos_calls.h"
#include "core/menu_state.h"
#include "core/mouse_driver.h"
#include "core/program_end.h"
#include "core/display/text_output.h"
#include "core/dos_services.h"
#include "core/pc_console.h"

namespace {

enum : int16_t { CommandTailBytes = 127 };

// Status line, page label and titles (the order of ColourScheme's fields).
constexpr ColourScheme ColourModeScheme = {LightCyan, LightMagenta, Yellow};
constexpr ColourScheme MonoModeScheme = {LightGrey, LightGrey, White};

const uint8_t ScreenFileName[] = {'S', 'c', 'r', 'e', 'e', 'n', '.', 'V', 'X'};
const uint8_t CompanionFileName[] = {'T', 'A', 'L', 'V', 'E', 'R', 'N', '.', 'e', 'x', 'e'};

bool tail_has_mono_switch() {
    uint8_t tail[CommandTailBytes];
    int16_t length = command_tail(tail);
    int16_t start = 0;
    while (start < length && (tail[start] == ' ' || tail[start] == '\t')) ++start;
    for (int16_t i = start; i + 2 < length; ++i) {
        if (tail[i] == '/' && tail[i + 1] == 'm' && tail[i + 2] == 'o') return true;
    }
    return false;
}

void choose_colours() {
    ColourScheme& colours = menu.ColourScheme;
    if (menu.MonoMode) {
        colours = MonoModeScheme;
        menu.SwitchSuffix.Length = 3;
        menu.SwitchSuffix.Bytes[0] = '/';
        menu.SwitchSuffix.Bytes[1] = 'm';
        menu.SwitchSuffix.Bytes[2] = 'o';
    } else {
        colours = ColourModeScheme;
        menu.SwitchSuffix.Length = 0;
    }
}

// "\" and at most 63 bytes of the default drive's current directory.
void record_home_directory() {
    uint8_t directory[64];
    int16_t length = current_directory(directory);
    if (length < 0) length = 0;
    static const char too_long[] = "kesta: the current directory is longer than 63 characters";
    if (length > 63) terminate_process(1, reinterpret_cast<const uint8_t*>(too_long), sizeof too_long - 1);
    FixedText<64>& home = menu.HomeLocation.HomeDirectory;
    home.Bytes[0] = '\\';
    for (int16_t i = 0; i < length; ++i) home.Bytes[i + 1] = directory[i];
    home.Length = static_cast<int16_t>(length + 1);
}

void read_packed_screen() {
    open_data_file(ScreenFileName, sizeof ScreenFileName);
    if (menu.DosError != 0) end_program_failed(ScreenFileName, sizeof ScreenFileName, PackedScreenBytes);
    read_data_file(menu.PackedScreen, PackedScreenBytes);
    if (menu.DosError != 0) end_program_failed(ScreenFileName, sizeof ScreenFileName, PackedScreenBytes);
    close_handle(menu.FileHandle);
}

void detect_mouse() {
    menu.MouseButtons = mouse_driver_buttons();
    menu.MouseAvailable = mouse_driver_usable(menu.MouseButtons);
}

}  // namespace

void start_up() {
    release_unused_memory();
    menu.StartLook = read_console_look();
    menu.MonoMode = tail_has_mono_switch();
    menu.DosError = 0;
    menu.CurrentPage = FirstPage;
    menu.IdleTimer.ResetPending = true;
    choose_colours();
    menu.ScreenWork.Cells = &menu.ScreenWork.Single;
    menu.ScreenWork.Count = 1;
    menu.HomeLocation.HomeDrive = current_drive_letter();
    record_home_directory();
    menu.CompanionPresent = file_present(CompanionFileName, sizeof CompanionFileName);
    read_packed_screen();
    detect_mouse();
}
