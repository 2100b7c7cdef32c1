// Draws screens through the renderer on the terminal it runs in, as the menu's
// full repaint does: a clear in the blank cell's ground, then every cell that
// the clear did not leave right; then, when a second screen is given, the
// cells that differ from the first. The bytes of the repaint go to COUNT_FILE.
// With --mark, each row ends in a '#' in the terminal's last column, so that a
// terminal that leaves trailing blanks out of its screen dumps prints them.
// The program then waits to be killed, so that the screen can be read.
//
//   render_screens SCREEN [NEXT_SCREEN] --count COUNT_FILE [--mark]
//
// A screen file holds 2000 cells, each a character byte and an attribute byte.
#include <locale.h>
#include <langinfo.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <term.h>

#include "platform/terminal/screen_renderer.h"

namespace {


bool read_screen(const char* path, uint16_t* cells) {
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return false;
    unsigned char bytes[ScreenCells * 2];
    const bool whole = fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
    fclose(f);
    for (int i = 0; i < ScreenCells; ++i) cells[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return whole;
}

void write_all(const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t done = write(STDOUT_FILENO, bytes, length);
        if (done <= 0) return;
        bytes += done;
        length -= static_cast<size_t>(done);
    }
}

ScreenRenderer renderer;
TerminalOutput output;
uint16_t cells[ScreenCells], next[ScreenCells], shown[ScreenCells];

}  // namespace

int main(int argc, char** argv) {
    const char* screens[2] = {nullptr, nullptr};
    const char* count_file = nullptr;
    bool mark = false;
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--count") == 0 && i + 1 < argc) count_file = argv[++i];
        else if (strcmp(argv[i], "--mark") == 0) mark = true;
        else if (given < 2) screens[given++] = argv[i];
    }
    if (given == 0 || count_file == nullptr || !read_screen(screens[0], cells) ||
        (given == 2 && !read_screen(screens[1], next))) {
        fprintf(stderr, "usage: render_screens SCREEN [NEXT_SCREEN] --count COUNT_FILE [--mark]\n");
        return 2;
    }
    setlocale(LC_ALL, "");
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) return 2;
    // The renderer's strings, read as the menu reads them.
    TerminalCapabilities& caps = renderer.Caps;
    renderer_read_capabilities(caps);
    const bool can_reset = caps.ResetAttributes != nullptr;
    if (can_reset && caps.SetForeground != nullptr && caps.SetBackground != nullptr)
        renderer.Colours.Colours = max_colors >= 16 ? 16 : (max_colors >= 8 ? 8 : 0);
    renderer.Colours.HasBlink = can_reset && caps.EnterBlink != nullptr;
    renderer.Colours.HasBold = can_reset && caps.EnterBold != nullptr;
    renderer.Colours.HasUnderline = can_reset && caps.EnterUnderline != nullptr;
    renderer.Colours.HasReverse = can_reset && caps.EnterReverse != nullptr;
    renderer.Utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    struct winsize size{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    renderer.Rows = size.ws_row;
    renderer.Columns = size.ws_col;
    renderer.OriginRow = (renderer.Rows - ScreenRows) / 2;
    renderer.OriginColumn = (renderer.Columns - ScreenColumns) / 2;
    renderer_forget(renderer);
    output_append(output, terminfo_string(ena_acs));
    const size_t before = output.Length;
    const bool cleared = renderer_clear(renderer, output, true, static_cast<uint8_t>(BlankCell >> 8));
    for (uint16_t& cell : shown) cell = BlankCell;
    renderer_draw(renderer, output, cells, shown, !cleared);
    FILE* f = fopen(count_file, "w");
    if (f == nullptr) return 2;
    fprintf(f, "%zu\n", output.Length - before);
    fclose(f);
    if (given == 2) renderer_draw(renderer, output, next, shown, false);
    if (mark) {
        renderer_reset_style(renderer, output);
        renderer_end_line_drawing(renderer, output);
        for (int row = 0; row < renderer.Rows; ++row) renderer_text(renderer, output, row, renderer.Columns - 1, "#", 1);
    }
    write_all(output.Bytes, output.Length);
    for (;;) pause();
}
