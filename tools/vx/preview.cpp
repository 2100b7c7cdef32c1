// The preview of a screen on a terminal, the areas the menu paints over it,
// and the starting source of a new design.
#include <stdio.h>
#include <string.h>

#include "codepage/cp437_text.h"
#include "tools/vx/screen_source.h"

namespace {

constexpr uint8_t TitleColour = 0x0E, MonoTitleColour = 0x0F;  // yellow (white in /mo) on black
constexpr uint8_t PlainColour = 0x07;                            // the clock and the date
constexpr uint8_t StatusColour = 0x0B, PageLabelColour = 0x0D;   // light cyan, light magenta

struct Button {
    const char* name;
    int row, first, last;
};

// The click regions of the four buttons, as the menu's hit map tests them.
const Button Buttons[] = {
    {"shell (s)", 19, 41, 61},
    {"messages (!)", 21, 41, 61},
    {"exit (x)", 19, 62, 79},
    {"page (left button: previous, right: next)", 21, 62, 79},
};

int cell(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }

void put_text(DesignedScreen& s, int row, int column, uint8_t attribute, const char* text, int width) {
    int length = static_cast<int>(strlen(text));
    for (int i = 0; i < width; ++i) {
        s.characters[cell(row, column + i)] = static_cast<uint8_t>(i < length ? text[i] : ' ');
        s.attributes[cell(row, column + i)] = attribute;
    }
}

// A stand-in for code page 437 glyphs on a terminal that is not UTF-8: lines
// and corners as ASCII, shades and blocks as "#", anything else as "?".
char ascii_glyph(uint8_t b) {
    if (b >= 0x20 && b < 0x7F) return static_cast<char>(b);
    if (b == 0) return ' ';
    if (b == 0xB3 || b == 0xBA) return '|';
    if (b == 0xC4 || b == 0xCD) return '-';
    if (b >= 0xB4 && b <= 0xDA) return '+';
    if ((b >= 0xB0 && b <= 0xB2) || (b >= 0xDB && b <= 0xDF)) return '#';
    if (b == 0xF9 || b == 0xFA) return '.';
    return '?';
}

}  // namespace

void paint_menu_areas(DesignedScreen& s, bool mono) {
    uint8_t title = mono ? MonoTitleColour : TitleColour;
    char text[32];
    for (int k = 0; k < 17; ++k) {
        bool left = k < 10;
        int row = 2 * (left ? k + 1 : k - 9) + 2;
        snprintf(text, sizeof text, "Title %c", 'a' + k);
        put_text(s, row, left ? 9 : 48, title, text, 30);
    }
    put_text(s, 23, 43, PlainColour, "12:34:56 PM", 11);  // as the menu writes it: " AM", " PM"
    put_text(s, 23, 62, PlainColour, "01-31-2025", 10);
    put_text(s, 25, 1, mono ? PlainColour : StatusColour, "C:\\HOME", 7);
    put_text(s, 25, 70, mono ? PlainColour : PageLabelColour, "PAGE 1", 10);
}

std::string menu_areas_legend(bool mono) {
    std::string out =
        "The menu paints over (row, columns):\n"
        "  titles       rows 4, 6 ... 22, columns 9-38 (entries a-j) and rows 4, 6 ... 16,\n"
        "               columns 48-77 (entries k-q): 30 cells each, always painted, ";
    out += mono ? "white on black\n" : "yellow on black\n";
    out +=
        "  clock        row 23, columns 43-53, light grey on black\n"
        "  date         row 23, columns 62-71, light grey on black\n";
    out += mono ? "  status line  row 25: the home folder from column 1 and PAGE N from column 70, light grey\n"
                : "  status line  row 25: the home folder from column 1 in light cyan and PAGE N from\n"
                  "               column 70 in light magenta, on black\n";
    out += "Click regions of the buttons (underlined):\n";
    char line[120];
    for (const Button& b : Buttons) {
        snprintf(line, sizeof line, "  row %d, columns %d-%d: %s\n", b.row, b.first, b.last, b.name);
        out += line;
    }
    return out;
}

std::string render_preview(const DesignedScreen& design, const PreviewOptions& options) {
    // PC colour numbers in the order of ANSI's: blue and red, cyan and brown swap.
    static const int Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    DesignedScreen screen = design;
    if (options.mono)
        for (uint8_t& a : screen.attributes) a = PlainColour;
    bool underline[ScreenCells] = {};
    if (options.areas) {
        paint_menu_areas(screen, options.mono);
        for (const Button& b : Buttons)
            for (int c = b.first; c <= b.last; ++c) underline[cell(b.row, c)] = true;
    }
    std::string out;
    int current = -1;
    char sgr[40];
    for (int r = 0; r < ScreenRows; ++r) {
        for (int c = 0; c < ScreenColumns; ++c) {
            int i = r * ScreenColumns + c;
            int a = screen.attributes[i] | (underline[i] ? 0x100 : 0);
            if (options.colour && a != current) {
                int fg = a & 0x0F;
                int bg = (a >> 4) & 0x07;
                snprintf(sgr, sizeof sgr, "\x1b[0;%d;%d%s%sm", (fg & 8 ? 90 : 30) + Ansi[fg & 7],
                         40 + Ansi[bg], (a & 0x80) ? ";5" : "", (a & 0x100) ? ";4" : "");
                out += sgr;
                current = a;
            }
            if (options.utf8)
                out += cp437_text_to_utf8(screen.characters + i, 1, NulGlyph::Blank);
            else
                out += ascii_glyph(screen.characters[i]);
        }
        if (options.colour) out += "\x1b[0m";
        out += '\n';
        current = -1;
    }
    if (options.areas) out += menu_areas_legend(options.mono);
    return out;
}

std::string render_screen(const DesignedScreen& screen, bool mono) {
    PreviewOptions options;
    options.mono = mono;
    return render_preview(screen, options);
}

std::string new_screen_source() {
    DesignedScreen s;
    memset(s.characters, ' ', sizeof s.characters);
    memset(s.attributes, 0x1F, sizeof s.attributes);
    // A double frame over rows 1 to 24; row 25 is the status line.
    for (int c = 2; c <= 79; ++c) s.characters[cell(1, c)] = s.characters[cell(24, c)] = 0xCD;
    for (int r = 2; r <= 23; ++r) s.characters[cell(r, 1)] = s.characters[cell(r, 80)] = 0xBA;
    s.characters[cell(1, 1)] = 0xC9;
    s.characters[cell(1, 80)] = 0xBB;
    s.characters[cell(24, 1)] = 0xC8;
    s.characters[cell(24, 80)] = 0xBC;
    // The areas the menu paints over, marked so that the design leaves them be.
    for (int k = 0; k < 17; ++k) {
        bool left = k < 10;
        int row = 2 * (left ? k + 1 : k - 9) + 2;
        int column = left ? 9 : 48;
        for (int i = 0; i < 30; ++i) s.characters[cell(row, column + i)] = 0xB0;  // light shade
    }
    for (int c = 43; c <= 53; ++c) s.characters[cell(23, c)] = 0xB1;  // the clock
    for (int c = 62; c <= 71; ++c) s.characters[cell(23, c)] = 0xB1;  // the date
    for (int c = 1; c <= 80; ++c) s.characters[cell(25, c)] = 0xFA;  // the status line
    std::string source = format_screen_source(s);
    // Colours as fill lines: the design starts in one colour.
    source = source.substr(0, source.find("foreground\n"));
    return
        "# A new Menu Kesta background. The menu paints over the marked cells:\n"
        "#   \xE2\x96\x91 the 17 titles (yellow on black), \xE2\x96\x92 the clock and the date\n"
        "#   (light grey on black), \xC2\xB7 the status line (row 25). Draw around them;\n"
        "#   kesta-vx show --areas FILE previews the design with them in place.\n"
        "# A uniform layer may be one line: \"foreground = F\", \"background = 1\",\n"
        "# \"characters = \xE2\x96\x91\"; replace it by 25 rows to give each cell its own.\n" +
        source + "foreground = F\nbackground = 1\n";
}
