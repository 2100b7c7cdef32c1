// The screen a program's output leaves on the 80 x 25 terminal of
// run_on_terminal: the bytes are played on a small model of the xterm the
// program was told it has (TERM=xterm), so that a test can compare every row
// of what the user saw, not only look for words in the byte stream.
#ifndef KESTA_TESTS_COMMON_TERMINAL_SCREEN_H
#define KESTA_TESTS_COMMON_TERMINAL_SCREEN_H

#include <string>
#include <vector>

struct TerminalScreen {
    // Each of the 25 rows as UTF-8 text, trailing blanks left out.
    std::vector<std::string> Main;
    // The alternate screen as it was when the program last left it (as it is
    // when the program never left it); empty when it never entered it.
    std::vector<std::string> Alternate;
    int AlternateEntered = 0;  // how often the program entered the alternate screen (1049h)
    int AlternateLeft = 0;     // and left it (1049l)
};

// Plays output: printable text (UTF-8), CR, LF, BS, cursor addressing and
// moves (H, f, G, d, A..D), erasing (J, K, X), repeats (b), character sets,
// and the modes, attributes and window operations that draw nothing (m, h, l,
// s, r, t, OSC strings, ESC = and ESC >). Line-drawing characters of ESC ( 0
// become box glyphs. Anything else fails the test that plays it (ADD_FAILURE),
// so that a sequence the model does not know cannot pass unnoticed.
TerminalScreen terminal_screen(const std::string& output);

// rows as a test writes them: 25 rows, those not given empty.
std::vector<std::string> screen_rows(const std::vector<std::pair<int, std::string>>& rows);

#endif
