// Program start of a .COM: memory check, own stack, zeroed .bss, constructors, dos_main, exit.
#include <stdint.h>

extern "C" {
int dos_main();
}

// DOS enters with CS = DS = ES = SS = PSP and IP = 100h, and with the program
// in a block that runs to the segment at PSP:2. When that block is smaller than
// the program with its .bss and stack, it ends at once with errorlevel 1 and a
// message. Otherwise the stack moves to the end of the image (so that the block
// can later be cut right behind it, see release_unused_memory) and .bss is
// zeroed: DOS does not clear memory, and nothing stored before that survives.
extern "C" __attribute__((naked, section(".startup"))) void _start() {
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
