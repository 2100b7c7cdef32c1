// What the compiler calls on its own in freestanding -m16 code: mem*, strlen, 64-bit division, C++ ABI stubs.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Written as string instructions in asm: a plain loop could be turned back into a
// call of memset or memcpy by the compiler itself.
void* memset(void* dst, int value, size_t count) {
    uint32_t d = reinterpret_cast<uintptr_t>(dst), c = count;
    asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(c) : "a"(value) : "memory");
    return dst;
}

void* memcpy(void* dst, const void* src, size_t count) {
    uint32_t d = reinterpret_cast<uintptr_t>(dst), s = reinterpret_cast<uintptr_t>(src),
             c = count;
    asm volatile("rep movsb %%ds:(%%esi), %%es:(%%edi)" : "+D"(d), "+S"(s), "+c"(c) : : "memory");
    return dst;
}

void* memmove(void* dst, const void* src, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    if (d <= s || d >= s + count) return memcpy(dst, src, count);
    // Overlapping with the destination above the source: copy from the end down.
    uint32_t dd = reinterpret_cast<uintptr_t>(d + count - 1),
             ss = reinterpret_cast<uintptr_t>(s + count - 1), c = count;
    asm volatile("std\n\trep movsb %%ds:(%%esi), %%es:(%%edi)\n\tcld"
                 : "+D"(dd), "+S"(ss), "+c"(c)
                 :
                 : "memory");
    return dst;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// 64-bit division by shift and subtract; libgcc's versions are 32-bit code.
uint64_t __udivmoddi4(uint64_t num, uint64_t den, uint64_t* rem) {
    uint64_t quotient = 0;
    if (den == 0) {
        if (rem) *rem = num;
        return ~static_cast<uint64_t>(0);
    }
    int shift = 0;
    while (static_cast<int64_t>(den) > 0 && den < num) {
        den <<= 1;
        ++shift;
    }
    for (; shift >= 0; --shift) {
        quotient <<= 1;
        if (num >= den) {
            num -= den;
            quotient |= 1;
        }
        den >>= 1;
    }
    if (rem) *rem = num;
    return quotient;
}

uint64_t __udivdi3(uint64_t a, uint64_t b) { return __udivmoddi4(a, b, nullptr); }

uint64_t __umoddi3(uint64_t a, uint64_t b) {
    uint64_t r;
    __udivmoddi4(a, b, &r);
    return r;
}

int64_t __divdi3(int64_t a, int64_t b) {
    bool negative = (a < 0) != (b < 0);
    uint64_t q = __udivmoddi4(a < 0 ? -static_cast<uint64_t>(a) : a,
                              b < 0 ? -static_cast<uint64_t>(b) : b, nullptr);
    return negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

int64_t __moddi3(int64_t a, int64_t b) {
    uint64_t r;
    __udivmoddi4(a < 0 ? -static_cast<uint64_t>(a) : a, b < 0 ? -static_cast<uint64_t>(b) : b,
                 &r);
    return a < 0 ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
}

// Destructors of statics never run: the program ends through function 4Ch.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

void __cxa_pure_virtual() {
    asm volatile("movw $0x4CFF, %%ax\n\tint $0x21" ::: "memory");
    __builtin_unreachable();
}

}  // extern "C"
