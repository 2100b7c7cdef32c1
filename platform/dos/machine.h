// Software interrupts, far memory through FS, and the PSP, for 16-bit code built with -m16.
//
// With -m16 the compiler emits 32-bit code for a 16-bit segment: int, long and
// pointers are 32 bits, a pointer is a near offset in the one 64 KB segment where
// CS = DS = ES = SS. The compiler never touches FS or GS, so far memory goes
// through FS here. Every asm that changes DS or ES restores it in the same asm.
#ifndef KESTA_PLATFORM_DOS_MACHINE_H
#define KESTA_PLATFORM_DOS_MACHINE_H

#include <stdint.h>

namespace dos {

// Registers in and out of a software interrupt; only the low 16 bits travel.
struct Regs {
    uint16_t ax, bx, cx, dx, si, di;
    bool carry;  // CF after the call
    bool zero;   // ZF after the call
};

inline uint8_t high(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline uint8_t low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

// int N with the registers of r; BP is saved because some BIOSes destroy it.
// DS and ES stay this program's segment.
template <uint8_t N>
inline void intr(Regs& r) {
    uint32_t a = r.ax, b = r.bx, c = r.cx, d = r.dx, s = r.si, di = r.di;
    bool cf, zf;
    asm volatile(
        "pushl %%ebp\n\t"
        "int %[n]\n\t"
        "popl %%ebp"
        : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(s), "+D"(di), "=@ccc"(cf), "=@ccz"(zf)
        : [n] "i"(N)
        : "memory");
    r.ax = static_cast<uint16_t>(a);
    r.bx = static_cast<uint16_t>(b);
    r.cx = static_cast<uint16_t>(c);
    r.dx = static_cast<uint16_t>(d);
    r.si = static_cast<uint16_t>(s);
    r.di = static_cast<uint16_t>(di);
    r.carry = cf;
    r.zero = zf;
}

inline Regs regs(uint16_t ax) {
    Regs r = {};
    r.ax = ax;
    return r;
}

// The segment of this program: its PSP, code, data and stack.
inline uint16_t own_segment() {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

// A near pointer as the 16-bit offset DOS takes in DX, SI, DI or BX.
inline uint16_t near(const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

inline uint8_t peekb(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline uint16_t peekw(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
                 : "memory");
}

inline void pokew(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
                 : "memory");
}

// count bytes from segment:offset into dst (in this segment).
inline void far_read(void* dst, uint16_t segment, uint16_t offset, uint16_t count) {
    uint32_t d = reinterpret_cast<uintptr_t>(dst), s = offset, c = count;
    asm volatile("movw %w3, %%fs\n\trep movsb %%fs:(%%esi), %%es:(%%edi)"
                 : "+D"(d), "+S"(s), "+c"(c)
                 : "r"(segment)
                 : "memory");
}

// count words from src (in this segment) to segment:offset.
inline void far_write_words(uint16_t segment, uint16_t offset, const uint16_t* src,
                            uint16_t count) {
    uint32_t d = offset, s = reinterpret_cast<uintptr_t>(src), c = count;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "rep movsw %%ds:(%%esi), %%es:(%%edi)\n\t"
        "popw %%es"
        : "+D"(d), "+S"(s), "+c"(c)
        : "r"(segment)
        : "memory");
}

// The interrupt flag off and on, around stores that an interrupt must not see half done.
inline void disable_interrupts() { asm volatile("cli" ::: "memory"); }
inline void enable_interrupts() { asm volatile("sti" ::: "memory"); }

// The program segment prefix: the first 256 bytes of this segment (com.ld puts
// the symbol __psp at offset 0).
struct Psp {
    uint8_t Int20[2];
    uint16_t MemoryTop;       // segment just past this program's memory block
    uint8_t Reserved1[0x2C - 4];
    uint16_t Environment;     // segment of the environment block
    uint8_t Reserved2[0x5C - 0x2E];
    uint8_t Fcb1[16];
    uint8_t Fcb2[20];
    uint8_t TailLength;       // 80h
    uint8_t Tail[127];        // the text, then 0Dh
};
static_assert(sizeof(Psp) == 256, "the PSP is 256 bytes");

}  // namespace dos

extern "C" dos::Psp __psp;

#endif
