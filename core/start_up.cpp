// Start-up: the menu state filled from the command tail, the home location,
// "Screen.VX" and the mouse driver; and the two ways the program ends.
#include "core/dos_calls.h"
#include "core/menu.h"
#include "core/menu_state.h"
#include "core/mouse_pointer.h"
#include "core/text.h"
#include "display/text_output.h"
#include "platform/common/error_reason.h"
#include "platform/dos_services.h"
#include "platform/pc_console.h"

MenuState menu;

namespace {

enum : uint8_t { BareInterruptReturn = 0xCF };
enum : uint16_t { AllButtonsUnknown = 0xFFFF, TwoButtons = 2 };
enum : int16_t { CommandTailBytes = 127, MessageBytes = 128 };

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
        colours = {7, 7, 15};
        menu.SwitchSuffix.Length = 3;
        menu.SwitchSuffix.Bytes[0] = '/';
        menu.SwitchSuffix.Bytes[1] = 'm';
        menu.SwitchSuffix.Bytes[2] = 'o';
    } else {
        colours = {11, 13, 14};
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

// A driver that answers FFFFh buttons is the common two-button kind.
void detect_mouse() {
    menu.MouseButtons = 0;
    InterruptVector vector = get_interrupt_vector(MouseInterrupt);
    bool no_driver = (vector.Segment == 0 && vector.Offset == 0) ||
                     peek_byte(vector.Segment, vector.Offset) == BareInterruptReturn;
    if (!no_driver) {
        uint16_t buttons = 0;
        if (mouse_reset(&buttons) != 0) {
            if (buttons == AllButtonsUnknown) buttons = TwoButtons;
            menu.MouseButtons = static_cast<int16_t>(buttons);
        }
    }
    menu.MouseAvailable = menu.MouseButtons != 0;
}

}  // namespace

void start_up() {
    release_unused_memory();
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

void end_program() { terminate_process(0, nullptr, 0); }

void end_program_failed(const uint8_t* file_name, int16_t name_length, int16_t expected_bytes) {
    if (menu.MenuShown) {
        // Paging and the hand-over hide the pointer before they load a page; the
        // driver counts hides, so a second one would outlive the menu.
        if (menu.PointerShown) guarded_hide();
        clear_screen();
        show_cursor();
    }
    uint8_t message[MessageBytes];
    TextBuilder text = {message, 0, MessageBytes};
    text_append(text, "kesta: ");
    text_append_bytes(text, file_name, name_length);
    text_append(text, ": ");
    if (menu.DosError == -1) {
        text_append(text, "holds fewer than ");
        text_append_number(text, expected_bytes);
        text_append(text, " bytes");
    } else {
        uint8_t reason[ErrorReasonBytes];
        text_append_bytes(text, reason, dos_error_reason(menu.DosError, reason));
    }
    terminate_process(1, message, text.Length);
}
