// PATHCASE.COM: runs the shared DOS path cases through the DOS platform and logs
// each answer to C:\PATHS.LOG as "case N error E dir D", one line per case.
//
// Run it from C:\ with C:\BIN\CMD.COM, C:\SUB\DEEP and C:\TEN.DAT in place.
#include "core/dos_services.h"
#include "tests/common/dos_path_cases.h"
#include "tests/dos/helpers/helper_io.h"

using namespace helper;

namespace {

int16_t length_of(const char* text) {
    int16_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

void start_in(const char* directory) {
    select_drive(2);
    static uint8_t path[80];
    path[0] = 'C';
    path[1] = ':';
    path[2] = '\\';
    int16_t n = 3;
    for (int16_t i = 0; directory[i] != 0 && n < 79; ++i) path[n++] = static_cast<uint8_t>(directory[i]);
    change_directory(path, n);
}

}  // namespace

extern "C" int dos_main() {
    release_unused_memory();
    for (int i = 0; i < DosPathCaseCount; ++i) {
        const DosPathCase& c = DosPathCases[i];
        start_in(c.Start);
        const uint8_t* path = reinterpret_cast<const uint8_t*>(c.Path);
        int16_t length = c.Length >= 0 ? c.Length : length_of(c.Path);
        int16_t error;
        if (c.Call == PathCall::Open) {
            int16_t handle = -1;
            error = open_for_reading(path, length, OpenReadCompatibility, &handle);
            if (error == 0) close_handle(handle);
        } else if (c.Call == PathCall::ChangeDir) {
            error = change_directory(path, length);
        } else {
            static const uint8_t tail[] = {0, 0x0D};
            static const uint8_t fcb[37] = {};
            error = execute_program(path, tail, fcb, fcb);
        }
        static uint8_t directory[64];
        int16_t directory_length = current_directory(directory);
        Line line = {};
        add(line, "case ");
        add_number(line, static_cast<uint32_t>(i));
        add(line, " error ");
        add_number(line, static_cast<uint16_t>(error));
        add(line, " dir ");
        add_bytes(line, directory, static_cast<uint16_t>(directory_length));
        append_line("C:\\PATHS.LOG", line);
    }
    start_in("");
    return 0;
}
