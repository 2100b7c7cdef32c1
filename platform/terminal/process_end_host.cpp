// The end of kesta: the terminal given back, the one-line reason, the exit code.
// It lives apart from the other DOS services so that a test program can link
// those with an ending of its own that returns to the test instead of exiting.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "core/dos_services.h"
#include "codepage/cp437_text.h"
#include "platform/terminal/terminal_screen.h"

void terminate_process(uint8_t exit_code, const uint8_t* message, int16_t length) {
    terminal_close();
    if (message != nullptr && length > 0) {
        // Glyphs in UTF-8; elsewhere plain ASCII, since an 8-bit terminal takes
        // the bytes of UTF-8 for control codes.
        std::string line;
        if (terminal.Screen.Utf8) {
            line = cp437_text_to_utf8(message, static_cast<size_t>(length), NulGlyph::Blank);
        } else {
            for (int16_t i = 0; i < length; ++i)
                line += (message[i] >= 0x20 && message[i] < 0x7F) ? static_cast<char>(message[i]) : '?';
        }
        line += '\n';
        fputs(line.c_str(), stderr);
    }
    fflush(stderr);
    exit(exit_code);
}
