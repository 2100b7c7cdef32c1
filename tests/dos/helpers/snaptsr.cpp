// SNAPTSR.COM: a resident screen grabber and clock setter for tests of full-screen programs.
//
//   SNAPTSR [/C ticks hhmmss]...   install and stay resident (function 31h)
//   SNAPTSR /W                     write C:\SNAP1.BIN .. from the resident copy
//
// Screens: it hooks int 16h. Whenever a program asks for a key (functions 00h,
// 01h, 10h, 11h) while the key at the head of the BIOS buffer is the marker
// FE00h (STUFFKEY's SNAP, LATEKEYS' FE00), it copies the text screen (4000
// bytes from the active page) into the next of 8 resident slots and removes
// the marker, then goes on to the BIOS, so the program never sees the marker.
// The copy is therefore what was on the screen when the program looked for its
// next key. /W later writes the slots to files (no DOS calls inside the hooks).
//
// Clock: each /C sets the BIOS tick count (which DOS's time of day reads) to
// hh:mm:ss once ticks timer ticks (18.2 per second) after installation; ticks
// 0 sets it at once. Up to 4 of them, in rising order of ticks.
#include "platform/dos/machine.h"
#include "tests/dos/helpers/helper_io.h"

extern "C" {
char snap_signature[9] = "SNAPTSR1";
uint16_t snap_marker = 0xFE00;
uint16_t snap_count;
uint16_t snap_ticks, snap_next_jump, snap_jump_count;
uint16_t snap_jump_tick[4], snap_jump_low[4], snap_jump_high[4];
uint16_t snap_old16[2], snap_old1c[2];  // offset, segment: the form ljmpw takes
uint8_t snap_slots[8][4000];
void snap_keyboard();
void snap_timer();
extern char __paras[];
}

// The keyboard hook: only CS-relative data; every register is kept.
asm(".text\n"
    ".globl snap_keyboard\n"
    "snap_keyboard:\n\t"
    "pushfw\n\t"
    "cmpb $0x00, %ah\n\t"
    "je 1f\n\t"
    "cmpb $0x01, %ah\n\t"
    "je 1f\n\t"
    "cmpb $0x10, %ah\n\t"
    "je 1f\n\t"
    "cmpb $0x11, %ah\n\t"
    "jne 8f\n"
    "1:\n\t"
    "pushal\n\t"
    "pushw %ds\n\t"
    "pushw %es\n\t"
    "cld\n"
    "2:\n\t"
    "movw $0x40, %ax\n\t"
    "movw %ax, %ds\n\t"
    "movw 0x1A, %bx\n\t"          // the head
    "cmpw 0x1C, %bx\n\t"          // == tail: empty
    "je 7f\n\t"
    "movw (%bx), %ax\n\t"
    "cmpw %cs:snap_marker, %ax\n\t"
    "jne 7f\n\t"
    "addw $2, %bx\n\t"            // take the marker out, wrapping at the end
    "cmpw 0x82, %bx\n\t"
    "jb 3f\n\t"
    "movw 0x80, %bx\n"
    "3:\n\t"
    "movw %bx, 0x1A\n\t"
    "movzwl %cs:snap_count, %eax\n\t"
    "cmpw $8, %ax\n\t"
    "jae 2b\n\t"
    "imull $4000, %eax, %edi\n\t"
    "addl $snap_slots, %edi\n\t"
    "movzwl 0x4E, %esi\n\t"       // the active page's offset
    "movw $0xB800, %ax\n\t"
    "cmpw $0x3B4, 0x63\n\t"       // monochrome adapter
    "jne 4f\n\t"
    "movw $0xB000, %ax\n"
    "4:\n\t"
    "movw %ax, %ds\n\t"
    "movw %cs, %ax\n\t"
    "movw %ax, %es\n\t"
    "movl $2000, %ecx\n\t"
    "rep movsw %ds:(%esi), %es:(%edi)\n\t"
    "incw %cs:snap_count\n\t"
    "jmp 2b\n"
    "7:\n\t"
    "popw %es\n\t"
    "popw %ds\n\t"
    "popal\n"
    "8:\n\t"
    "popfw\n\t"
    "ljmpw *%cs:snap_old16\n");

// The timer hook: counts ticks and sets the BIOS tick count when a jump is due.
asm(".text\n"
    ".globl snap_timer\n"
    "snap_timer:\n\t"
    "pushw %ax\n\t"
    "pushw %si\n\t"
    "pushw %ds\n\t"
    "incw %cs:snap_ticks\n\t"
    "movw %cs:snap_next_jump, %si\n\t"
    "cmpw %cs:snap_jump_count, %si\n\t"
    "jae 9f\n\t"
    "shlw $1, %si\n\t"
    "movw %cs:snap_jump_tick(%si), %ax\n\t"
    "cmpw %cs:snap_ticks, %ax\n\t"
    "ja 9f\n\t"
    "movw $0x40, %ax\n\t"
    "movw %ax, %ds\n\t"
    "movw %cs:snap_jump_low(%si), %ax\n\t"
    "movw %ax, 0x6C\n\t"
    "movw %cs:snap_jump_high(%si), %ax\n\t"
    "movw %ax, 0x6E\n\t"
    "movb $0, 0x70\n\t"           // no midnight passed
    "incw %cs:snap_next_jump\n"
    "9:\n\t"
    "popw %ds\n\t"
    "popw %si\n\t"
    "popw %ax\n\t"
    "ljmpw *%cs:snap_old1c\n");

namespace {

struct Words {
    const uint8_t* Text;
    uint16_t Length, At;
};

// The next blank-separated word; its length (0 at the end).
uint16_t next_word(Words& words, const uint8_t** start) {
    while (words.At < words.Length && words.Text[words.At] == ' ') ++words.At;
    *start = words.Text + words.At;
    uint16_t begin = words.At;
    while (words.At < words.Length && words.Text[words.At] != ' ') ++words.At;
    return static_cast<uint16_t>(words.At - begin);
}

uint32_t number(const uint8_t* text, uint16_t length) {
    uint32_t value = 0;
    for (uint16_t i = 0; i < length; ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    return value;
}

// Ticks since midnight for a time of day, rounded up so that DOS's time reads
// back no earlier than hh:mm:ss. The tick rate is 1193182 / 65536 per second.
uint32_t ticks_of(uint32_t hhmmss) {
    uint32_t seconds = hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
    return seconds * 18 + (seconds * 13534 + 65535) / 65536;
}

void vector(uint8_t number, uint16_t* segment, uint16_t* offset) {
    uint16_t s, o;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w0\n\tpopw %%es"
                 : "=r"(s), "=b"(o)
                 : "a"(static_cast<uint16_t>(0x3500 | number))
                 : "memory");
    *segment = s;
    *offset = o;
}

void set_vector(uint8_t number, void (*handler)()) {
    dos::Regs r = dos::regs(static_cast<uint16_t>(0x2500 | number));
    r.dx = dos::near(reinterpret_cast<const void*>(handler));
    dos::intr<0x21>(r);  // DS is this program's segment
}

uint8_t slot[4000];

// The resident copy is found through the int 16h vector: same image, so the
// same offsets, in its segment.
int write_snapshots() {
    uint16_t segment, offset;
    vector(0x16, &segment, &offset);
    if (offset != dos::near(reinterpret_cast<const void*>(&snap_keyboard))) return 2;
    for (int i = 0; i < 8; ++i) {
        if (dos::peekb(segment, static_cast<uint16_t>(dos::near(snap_signature) + i)) != snap_signature[i]) return 2;
    }
    uint16_t count = dos::peekw(segment, dos::near(&snap_count));
    char name[] = "C:\\SNAP0.BIN";
    for (uint16_t n = 0; n < count; ++n) {
        dos::far_read(slot, segment, static_cast<uint16_t>(dos::near(snap_slots[n])), sizeof slot);
        name[7] = static_cast<char>('1' + n);
        int16_t handle = helper::create_file(name);
        if (handle < 0) return 3;
        helper::write(handle, slot, sizeof slot);
        helper::close(handle);
    }
    dos::pokew(segment, dos::near(&snap_count), 0);
    return 0;
}

}  // namespace

extern "C" int dos_main() {
    Words words = {__psp.Tail, __psp.TailLength, 0};
    const uint8_t* word;
    uint16_t length;
    while ((length = next_word(words, &word)) > 0) {
        if (length == 2 && word[0] == '/' && (word[1] | 0x20) == 'w') return write_snapshots();
        if (length != 2 || word[0] != '/' || (word[1] | 0x20) != 'c' || snap_jump_count == 4) return 1;
        const uint8_t* ticks;
        uint16_t ticks_length = next_word(words, &ticks);
        const uint8_t* time;
        if (ticks_length == 0 || next_word(words, &time) != 6) return 1;
        uint32_t at = ticks_of(number(time, 6));
        uint16_t tick = static_cast<uint16_t>(number(ticks, ticks_length));
        if (tick == 0) {
            dos::disable_interrupts();
            dos::pokew(0x40, 0x6C, static_cast<uint16_t>(at));
            dos::pokew(0x40, 0x6E, static_cast<uint16_t>(at >> 16));
            dos::pokeb(0x40, 0x70, 0);
            dos::enable_interrupts();
            continue;
        }
        snap_jump_tick[snap_jump_count] = tick;
        snap_jump_low[snap_jump_count] = static_cast<uint16_t>(at);
        snap_jump_high[snap_jump_count] = static_cast<uint16_t>(at >> 16);
        ++snap_jump_count;
    }
    vector(0x16, &snap_old16[1], &snap_old16[0]);
    vector(0x1C, &snap_old1c[1], &snap_old1c[0]);
    set_vector(0x16, snap_keyboard);
    set_vector(0x1C, snap_timer);
    dos::Regs r = dos::regs(0x3100);
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__paras));
    dos::intr<0x21>(r);
    return 1;  // not reached
}
