// The renderer's bytes over a made-up terminal whose capabilities are readable
// markers, so that every control byte in the output can only come from a cell.
#include "platform/terminal/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TerminalCapabilities marker_caps() {
    TerminalCapabilities caps{};
    caps.CursorAddress = "<%p1%d,%p2%d>";
    caps.ClearScreen = "{clear}";
    caps.ColumnAddress = "<c%p1%d>";
    caps.CursorForward = "<+%p1%d>";
    caps.CursorBack1 = "<-";
    caps.CarriageReturn = "<r";
    caps.CursorDown1 = "<n";
    caps.ResetAttributes = "{0}";
    caps.SetForeground = "{f%p1%d}";
    caps.SetBackground = "{b%p1%d}";
    caps.EnterBold = "{bold}";
    caps.EnterBlink = "{blink}";
    caps.EnterUnderline = "{ul}";
    caps.EnterReverse = "{rev}";
    caps.EnterLineDrawing = "{acs}";
    caps.ExitLineDrawing = "{/acs}";
    caps.LineDrawingChars = "qqxxllkkmmjj";
    caps.AutoMargins = true;
    caps.EatNewlineGlitch = true;
    return caps;
}

struct Fixture {
    ScreenRenderer r{};
    TerminalOutput out{};
    uint16_t cells[ScreenCells];
    uint16_t shown[ScreenCells];

    explicit Fixture(int colours = 16, bool utf8 = true) {
        r.Caps = marker_caps();
        r.Colours = TerminalColours{colours, true, true, true, true};
        r.Utf8 = utf8;
        r.Rows = ScreenRows;
        r.Columns = ScreenColumns;
        renderer_forget(r);
        r.LineDrawingOn = false;
        for (int i = 0; i < ScreenCells; ++i) cells[i] = shown[i] = BlankCell;
    }
    std::string draw(bool all = false) {
        out.Length = 0;
        renderer_draw(r, out, cells, shown, all);
        return std::string(out.Bytes, out.Length);
    }
    void set(int row, int column, uint8_t character, uint8_t attribute) {
        cells[row * ScreenColumns + column] = static_cast<uint16_t>(character | attribute << 8);
    }
};

TEST(Renderer, AClockTickCostsAStepBackAndTheDigit) {
    Fixture f;
    f.set(22, 49, '7', 0x07);
    EXPECT_EQ(f.draw(), "<22,49>{0}{f7}{b0}7");
    f.set(22, 49, '8', 0x07);
    EXPECT_EQ(f.draw(), "<-8");
    // Two digits (the tens): two steps back beat a column address.
    f.set(22, 48, '1', 0x07);
    f.set(22, 49, '0', 0x07);
    EXPECT_EQ(f.draw(), "<-<-10");
    EXPECT_EQ(f.draw(), "") << "nothing changed, nothing sent";
    // A minute: the unchanged colon between is written, not moved over.
    f.set(22, 46, '5', 0x07);
    f.set(22, 47, ':', 0x07);
    f.draw();
    f.set(22, 46, '6', 0x07);
    f.set(22, 48, '0', 0x07);
    f.set(22, 49, '1', 0x07);
    EXPECT_EQ(f.draw(), "<-<-6:01") << "from the cursor after the colon";
}

TEST(Renderer, MovesTheShortestWay) {
    Fixture f;
    f.set(3, 10, 'a', 0x07);
    f.set(3, 12, 'b', 0x07);   // a gap of one unchanged cell: written
    f.set(3, 40, 'c', 0x07);   // far on the same row
    f.set(4, 0, 'd', 0x07);    // the next row's start: a return and a line feed
    f.set(4, 1, 'e', 0x07);    // right after: no move
    f.set(6, 1, 'f', 0x07);    // two rows down and along: the full address is shorter
    EXPECT_EQ(f.draw(), "<3,10>{0}{f7}{b0}a b<+27>c<r<nde<6,1>f");
    f.set(6, 1, 'g', 0x07);
    EXPECT_EQ(f.draw(), "<-g");
}

TEST(Renderer, BlanksThatLookTheSameAreNotSent) {
    Fixture f;
    // Blanks of other foregrounds, a hidden glyph and byte 0 on the same black
    // ground as the cleared screen: nothing to send.
    f.set(1, 0, ' ', 0x0E);
    f.set(1, 1, 'x', 0x00);
    f.set(1, 2, 0x00, 0x03);
    EXPECT_EQ(f.draw(), "");
    // On another ground it is sent, as a space in whatever foreground is set;
    // FFh is the no-break space it shows as, not a blank.
    f.set(1, 0, 'A', 0x1E);
    f.set(1, 1, 0x00, 0x17);
    f.set(1, 3, 0xFF, 0x07);
    EXPECT_EQ(f.draw(), "<1,0>{0}{f11}{b4}A <+1>{f7}{b0}\u00a0");
}

TEST(Renderer, RunsOfOneGlyphUseRepWhereShorter) {
    Fixture f;
    f.r.Caps.RepeatChar = "%p1%c<*%p2%d>";
    for (int c = 0; c < 79; ++c) f.set(0, c, 0xCD, 0x1F);
    f.set(0, 79, 0xBB, 0x1F);
    f.set(1, 0, '-', 0x1F);    // three of a kind: shorter as they are
    f.set(1, 1, '-', 0x1F);
    f.set(1, 2, '-', 0x1F);
    EXPECT_EQ(f.draw(), "<0,0>{0}{f15}{b4}\u2550<*79>\u2557---");
}

TEST(Renderer, OnlyTheAttributeChangesAreSent) {
    Fixture f;
    f.set(0, 0, 'A', 0x1F);    // bright white on blue
    f.set(0, 1, 'B', 0x1E);    // yellow on blue: the foreground alone
    f.set(0, 2, 'C', 0x4E);    // yellow on red: the background alone
    f.set(0, 3, 'D', 0xCE);    // blinking: added
    f.set(0, 4, 'E', 0x4E);    // not blinking: everything again after a reset
    EXPECT_EQ(f.draw(), "<0,0>{0}{f15}{b4}A{f11}B{b1}C{blink}D{0}{f11}{b1}E");
}

TEST(Renderer, EightColoursShowTheBrightHalfAsBold) {
    Fixture f(8);
    f.set(0, 0, 'A', 0x0E);
    f.set(0, 1, 'B', 0x06);    // the same colour without bold: a reset
    EXPECT_EQ(f.draw(), "<0,0>{0}{f3}{b0}{bold}A{0}{f3}{b0}B");
}

TEST(Renderer, ABlankKeepsTheForegroundItCannotShow) {
    Fixture f;
    f.set(5, 0, 'x', 0x1F);
    f.set(5, 1, ' ', 0x17);    // a blank on the same ground
    f.set(5, 2, 'y', 0x1F);
    f.set(5, 3, 'z', 0x11);    // blue on blue cannot be seen: a blank
    EXPECT_EQ(f.draw(), "<5,0>{0}{f15}{b4}x y ");
}

TEST(Renderer, NoCellContentEverReachesTheTerminalAsAControlByte) {
    for (bool utf8 : {true, false}) {
        Fixture f(16, utf8);
        for (int i = 0; i < 256; ++i) f.cells[i] = static_cast<uint16_t>(i | 0x0700);
        std::string bytes = f.draw(true);
        for (unsigned char c : bytes) {
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << int(c) << (utf8 ? " in UTF-8" : " outside UTF-8");
        }
    }
}

TEST(Renderer, OutsideUtf8LinesUseTheLineDrawingSetOrAscii) {
    Fixture f(16, false);
    f.set(0, 0, 0xC9, 0x07);   // a corner
    f.set(0, 1, 0xCD, 0x07);   // a line
    f.set(0, 2, 0xDB, 0x07);   // a full block: ASCII
    f.set(0, 3, 'A', 0x07);
    EXPECT_EQ(f.draw(), "<0,0>{0}{f7}{b0}{acs}lq{/acs}#A");
    Fixture plain(16, false);
    plain.r.Caps.LineDrawingChars = nullptr;   // no line-drawing set: ASCII lines
    // After anything else wrote to the terminal the set may be on: switched off first.
    renderer_forget(plain.r);
    plain.set(0, 0, 0xC9, 0x07);
    plain.set(0, 1, 0xCD, 0x07);
    plain.set(0, 2, 0xBA, 0x07);
    EXPECT_EQ(plain.draw(), "<0,0>{0}{f7}{b0}{/acs}+-|");
}

TEST(Renderer, TheBottomRightCellIsLeftOutWhereItWouldScroll) {
    Fixture wraps;
    wraps.r.Caps.EatNewlineGlitch = false;
    wraps.set(24, 78, 'y', 0x07);
    wraps.set(24, 79, 'z', 0x07);
    EXPECT_EQ(wraps.draw(), "<24,78>{0}{f7}{b0}y");
    Fixture waits;   // xenl: the last column waits for the next character
    waits.set(24, 79, 'z', 0x07);
    waits.set(23, 79, 'w', 0x07);
    // After the last column the cursor is not known but for the next glyph.
    waits.set(24, 0, 'a', 0x07);
    // The glyph after the last column lands at the next row's start: no move.
    EXPECT_EQ(waits.draw(), "<23,79>{0}{f7}{b0}wa<+78>z");
}

TEST(Renderer, ALargerTerminalShowsTheScreenAtItsOrigin) {
    Fixture f;
    f.r.Rows = 30;
    f.r.Columns = 100;
    f.r.OriginRow = 2;
    f.r.OriginColumn = 10;
    f.set(0, 0, 'a', 0x07);
    f.set(24, 79, 'z', 0x07);   // not the terminal's corner: written
    EXPECT_EQ(f.draw(), "<2,10>{0}{f7}{b0}a<26,89>z");
}

TEST(Renderer, ClearsInTheAttributesGroundAndKnowsWhenBlanksMatch) {
    Fixture f;
    f.out.Length = 0;
    EXPECT_FALSE(renderer_clear(f.r, f.out, true, 0x07)) << "without bce the blanks are the terminal's";
    EXPECT_EQ(std::string(f.out.Bytes, f.out.Length), "{0}{b0}{clear}") << "a clear needs no foreground";
    f.r.Caps.BackColourErase = true;
    f.out.Length = 0;
    EXPECT_TRUE(renderer_clear(f.r, f.out, true, 0x17));
    EXPECT_EQ(std::string(f.out.Bytes, f.out.Length), "{b4}{clear}");
    f.out.Length = 0;
    EXPECT_FALSE(renderer_clear(f.r, f.out, false, 0));
    EXPECT_EQ(std::string(f.out.Bytes, f.out.Length), "{0}{clear}");
}

TEST(Renderer, PaddingIsDropped) {
    TerminalOutput out{};
    output_append(out, "\033[H\033[J$<50>x$<2*/>");
    EXPECT_EQ(std::string(out.Bytes, out.Length), "\033[H\033[Jx");
}

}  // namespace
