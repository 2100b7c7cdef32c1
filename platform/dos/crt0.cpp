// Program start of a .COM: own stack, zeroed .bss, memory block cut to size, constructors, exit.
#include <stdint.h>

extern "C" {
int dos_main();
// Set by _start: 1 when function 4Ah cut the memory block to __paras paragraphs.
uint8_t crt_resize_ok;
}

// DOS enters with CS = DS = ES = SS = PSP and IP = 100h. The stack is moved to
// the end of the image so that the block can be cut right behind it; then the
// block is cut to __paras paragraphs, which leaves all other memory to the
// programs that this one starts. .bss is zeroed first: DOS does not clear
// memory, and nothing stored before that would survive.
extern "C" __attribute__((naked, section(".startup"))) void _start() {
    asm volatile(
        "cli\n\t"
        "movw %cs, %ax\n\t"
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
        "movw $__paras, %bx\n\t"
        "movb $0x4A, %ah\n\t"
        "int $0x21\n\t"
        "jc 1f\n\t"
        "movb $1, crt_resize_ok\n"
        "1:\n\t"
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
