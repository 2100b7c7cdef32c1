// DosError-setting wrappers around the DOS file and directory services.
#include "core/dos_calls.h"

#include "core/menu_state.h"
#include "core/dos_services.h"

enum : int16_t { ShortRead = -1 };

void open_data_file(const uint8_t* name, int16_t length) {
    menu.DosError = open_for_reading(name, length, OpenReadCompatibility, &menu.FileHandle);
}

void read_data_file(uint8_t* buffer, uint16_t count) {
    uint16_t bytes_read = 0;
    menu.DosError = read_block(menu.FileHandle, buffer, count, &bytes_read);
    if (menu.DosError == 0 && bytes_read < count) menu.DosError = ShortRead;
}

void enter_directory(const uint8_t* path, int16_t length) {
    menu.DosError = change_directory(path, length);
}
