// run_command: finds COMSPEC in the environment, builds the " /C " tail and the
// two FCBs, and runs the interpreter synchronously.
#include "core/launch/command.h"

#include "core/dos_services.h"

namespace {

ExecRequest request;  // lives in the program's data, never allocated

const uint8_t ComspecName[] = {'C', 'O', 'M', 'S', 'P', 'E', 'C', '='};
const uint8_t SwitchText[] = {' ', '/', 'C', ' '};
enum : uint8_t { CarriageReturn = 0x0D };

void clear_request() {
    for (int16_t i = 0; i < ExecAreaBytes; ++i) request.Area[i] = 0;
    for (int16_t i = 0; i < FcbBytes; ++i) request.Fcb1[i] = request.Fcb2[i] = 0;
    for (int16_t i = 1; i <= 11; ++i) request.Fcb1[i] = request.Fcb2[i] = ' ';
    request.TailOffset = 0;
}

// Index of the first byte of COMSPEC's value, or -1 when the environment has no
// entry that starts with "COMSPEC=" (upper case only; the first one wins).
int32_t find_comspec() {
    const int32_t end = 0x10000;  // environment_byte takes a 16-bit index
    int32_t entry = 0;
    while (entry < end && environment_byte(static_cast<uint16_t>(entry)) != 0) {
        bool match = true;
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof ComspecName) && match; ++i) {
            match = entry + i < end && environment_byte(static_cast<uint16_t>(entry + i)) == ComspecName[i];
        }
        if (match) return entry + static_cast<int32_t>(sizeof ComspecName);
        while (entry < end && environment_byte(static_cast<uint16_t>(entry)) != 0) ++entry;
        ++entry;  // past the entry's zero byte
    }
    return -1;
}

// Copies the value and its zero byte to the start of Area, leaving room for a
// tail of tail_bytes. False when they do not fit.
bool copy_interpreter_path(int32_t value, int16_t tail_bytes) {
    int16_t length = 0;
    for (;;) {
        if (length + 1 + tail_bytes > ExecAreaBytes || value + length > 0xFFFF) return false;
        uint8_t byte = environment_byte(static_cast<uint16_t>(value + length));
        request.Area[length++] = byte;
        if (byte == 0) break;
    }
    request.TailOffset = length;
    return true;
}

void build_tail(const uint8_t* command, int16_t length, bool interactive) {
    uint8_t* tail = request.Area + request.TailOffset;
    if (interactive) {
        tail[0] = 0;
        tail[1] = CarriageReturn;
        return;
    }
    tail[0] = static_cast<uint8_t>(length + sizeof SwitchText);
    for (uint16_t i = 0; i < sizeof SwitchText; ++i) tail[1 + i] = SwitchText[i];
    for (int16_t i = 0; i < length; ++i) tail[1 + sizeof SwitchText + i] = command[i];
    tail[1 + sizeof SwitchText + length] = CarriageReturn;
}

// The length of command without the blanks and zero bytes that pad a page's
// 30-byte field behind its text.
int16_t unpadded_length(const uint8_t* command, int16_t length) {
    while (length > 0 && (command[length - 1] == ' ' || command[length - 1] == 0)) --length;
    return length;
}

}  // namespace

void run_command(const uint8_t* command, int16_t length) {
    if (length < 0 || length > MaxCommandBytes) return;
    // The empty text asks for the interactive interpreter; a command of padding
    // alone still runs through " /C ", which runs nothing.
    const bool interactive = length == 0;
    length = unpadded_length(command, length);
    clear_request();
    int32_t value = find_comspec();
    if (value < 0) return;
    int16_t tail_bytes = static_cast<int16_t>(interactive ? 2 : length + sizeof SwitchText + 2);
    if (!copy_interpreter_path(value, tail_bytes)) return;
    build_tail(command, length, interactive);
    const uint8_t* tail = request.Area + request.TailOffset;
    if (!interactive) {
        const uint8_t* stop = parse_file_name(tail + 1 + sizeof SwitchText, request.Fcb1);
        parse_file_name(stop, request.Fcb2);
    }
    execute_program(request.Area, tail, request.Fcb1, request.Fcb2);
}
