/* A .COM program: one segment, loaded at offset 100h behind the PSP. The file
   holds code, constants and initialised data; .bss and the stack follow in
   memory only. __paras is what the program keeps when it shrinks its block.
   The link makes an ELF file, which objcopy turns into the .COM image: ld
   collects no unused sections (--gc-sections) when it writes a binary itself. */
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.startup)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array .ctors .ctors.*))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  . = ALIGN(16);
  __stack_bottom = .;
  . = . + (DEFINED(STACK_SIZE) ? STACK_SIZE : 0x1000);
  __stack_top = .;
  __paras = (__stack_top + 15) / 16;
  __psp = 0;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*) }
  ASSERT(__image_end <= 0xFF00, "file too big for a .COM")
  ASSERT(__stack_top <= 0xFFF0, "code, data, bss and stack exceed 64 KB")
}
