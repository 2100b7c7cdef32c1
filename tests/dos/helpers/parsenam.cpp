// PARSENAM.COM: runs DOS's parse-file-name (int 21h function 29h, AL = 01h) on
// each line of C:\NAMES.TXT and logs what it gives to C:\PARSED.TXT.
//
// Each input line (LF-ended, a CR before the LF is dropped) is followed by 0Dh,
// as in a command tail, and parsed twice the way a program's two FCBs are
// filled: the second parse starts where the first stopped. Each output line is
//   <fcb1> <used1> <al1> <fcb2> <used2> <al2>
// where an FCB is its first 12 bytes in hex (drive, name, extension; the FCB
// is filled with AAh before), used is the number of bytes the parse consumed
// and al the value DOS returned in AL, both in hex.
#include "platform/dos/machine.h"
#include "tests/dos/helpers/helper_io.h"

using namespace helper;

namespace {

uint8_t input[8192];
uint8_t text[200];
uint8_t fcb[2][37];

void add_parse(Line& line, const uint8_t*& at, uint8_t* block) {
    for (int i = 0; i < 37; ++i) block[i] = 0xAA;
    dos::Regs r = dos::regs(0x2901);
    r.si = dos::near(at);
    r.di = dos::near(block);
    dos::intr<0x21>(r);
    for (int i = 0; i < 12; ++i) add_hex(line, block[i], 2);
    add(line, " ");
    add_hex(line, static_cast<uint16_t>(r.si - dos::near(at)), 2);
    add(line, " ");
    add_hex(line, r.ax & 0xFF, 2);
    add(line, " ");
    at += r.si - dos::near(at);
}

}  // namespace

extern "C" int dos_main() {
    int16_t in = open_read("C:\\NAMES.TXT");
    if (in < 0) return 1;
    uint16_t size = read(in, input, sizeof input);
    close(in);
    int16_t out = create_file("C:\\PARSED.TXT");
    if (out < 0) return 1;
    close(out);
    uint16_t start = 0;
    while (start < size) {
        uint16_t end = start;
        while (end < size && input[end] != '\n') ++end;
        uint16_t n = static_cast<uint16_t>(end - start);
        if (n > 0 && input[end - 1] == '\r') --n;
        if (n > sizeof text - 1) n = sizeof text - 1;
        for (uint16_t i = 0; i < n; ++i) text[i] = input[start + i];
        text[n] = 0x0D;
        Line line = {};
        const uint8_t* at = text;
        add_parse(line, at, fcb[0]);
        add_parse(line, at, fcb[1]);
        append_line("C:\\PARSED.TXT", line);
        start = static_cast<uint16_t>(end + 1);
    }
    return 0;
}
