// Program start of a .COM: processor check, memory check, own stack, zeroed
// .bss, constructors, dos_main, exit.
#include <stdint.h>

extern "C" {
int dos_main();
}

// The processor check comes first, at the entry itself, because everything the
// compiler makes of -m16 code (and crt_start below) runs 32-bit operations that
// an 8086, 8088 or 286 cannot decode: it would crash there at the first one. So
// the entry is written in plain 16-bit code (.code16, not the compiler's
// .code16gcc, which makes calls, pushes and pops 32 bits wide) with 8086
// instructions only, and only short conditional jumps (the near form is the
// 386's). On an older processor it prints one line with int 21h 09h and ends
// with errorlevel 1.
//
// crt_cpu_class tells the processors apart by FLAGS, and gives back AL = 0 for
// an 8086 or 8088, 2 for a 286 and 3 for a 386 or later, with FLAGS as they
// were. An 8086 keeps bits 12-15 set whatever is written to them; a 286 in real
// mode keeps bits 12-14 clear. A 386 lets them be set; any one of the three
// set counts, since in virtual 8086 mode (under a memory manager) the IOPL bits,
// 12 and 13, may keep their value while NT, bit 14, follows.
// It is called with a 16-bit near call and returns with a 16-bit ret; the DOS
// test helper CPUCHECK calls it the same way, and jumps to crt_cpu_refuse.
asm(R"(
    .pushsection .startup, "ax", @progbits
    .code16
    .globl _start, crt_cpu_class, crt_cpu_refuse, crt_cpu_message
_start:
    callw crt_cpu_class
    cmpb $3, %al
    jb crt_cpu_refuse
    jmp crt_start
crt_cpu_refuse:
    movb $0x09, %ah
    movw $crt_cpu_message, %dx
    int $0x21
    movw $0x4C01, %ax
    int $0x21
crt_cpu_class:
    pushfw
    popw %cx
    movw %cx, %ax
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 1f
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    testw $0x7000, %ax
    jz 2f
    movb $3, %al
    jmp 3f
1:  movb $0, %al
    jmp 3f
2:  movb $2, %al
3:  pushw %cx
    popfw
    retw
crt_cpu_message:
    .ascii "Menu Kesta needs a 386 or later processor."
    .byte 13, 10, 0x24      # CR LF, and the $ that ends the text for function 09h
    .code16gcc
    .popsection
)");

// Reached from _start on a 386 or later, with the registers DOS entered with
// apart from AX, CX and the flags.
//
// DOS enters with CS = DS = ES = SS = PSP and IP = 100h, and with the program
// in a block that runs to the segment at PSP:2. When that block is smaller than
// the program with its .bss and stack, it ends at once with errorlevel 1 and a
// message. Otherwise the stack moves to the end of the image (so that the block
// can later be cut right behind it, see release_unused_memory) and .bss is
// zeroed: DOS does not clear memory, and nothing stored before that survives.
extern "C" __attribute__((naked, used, section(".text.crt_start"))) void crt_start() {
    asm volatile(
        "movw %cs, %ax\n\t"
        "movw 2, %dx\n\t"
        "subw %ax, %dx\n\t"
        "cmpw $__paras, %dx\n\t"
        "jae 1f\n\t"
        "movw $0x4000, %ax\n\t"
        "movw $2, %bx\n\t"
        "movw $crt_no_memory_end - crt_no_memory, %cx\n\t"
        "movw $crt_no_memory, %dx\n\t"
        "int $0x21\n\t"
        "movw $0x4C01, %ax\n\t"
        "int $0x21\n"
        "crt_no_memory:\n\t"
        ".ascii \"kesta: not enough memory\\r\\n\"\n"
        "crt_no_memory_end:\n"
        "1:\n\t"
        "cli\n\t"
        "movw %ax, %ss\n\t"
        "movl $__stack_top, %esp\n\t"
        "sti\n\t"
        "cld\n\t"
        "xorl %ebp, %ebp\n\t"
        "movl $__bss_start, %edi\n\t"
        "movl $__bss_end, %ecx\n\t"
        "subl %edi, %ecx\n\t"
        "xorl %eax, %eax\n\t"
        "rep stosb %al, %es:(%edi)\n\t"
        "movl $__init_array_start, %ebx\n"
        "2:\n\t"
        "cmpl $__init_array_end, %ebx\n\t"
        "jae 3f\n\t"
        "calll *(%ebx)\n\t"
        "addl $4, %ebx\n\t"
        "jmp 2b\n"
        "3:\n\t"
        "calll dos_main\n\t"
        "movb $0x4C, %ah\n\t"
        "int $0x21\n\t"
        "hlt");
}
