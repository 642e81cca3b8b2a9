/* KORVALIX.COM: one 64 KB segment. DOS puts the program segment prefix below offset 100h and
   the file's bytes from 100h on: the code, the tables and the initialised data. The zeroed data
   follow (cleared at the entry, not stored in the file); the heap and the stack share the rest
   of the segment, the stack at its top. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* What the stack may take at most, below where DOS starts it; the heap ends there. A run was
   measured at under 1.5 KB; interrupt handlers of the BIOS and of resident programs run on this
   stack too. */
STACK_RESERVE = 0x2000;
/* The least heap that a run needs: the session's texts and a name's path. */
HEAP_MINIMUM = 0x0800;
/* The stack that the start needs before it has checked the memory for the heap: more than a
   whole run was measured to take. */
START_STACK = 0x0800;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.entry)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    dosInitStart = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    dosInitEnd = .;
  }
  .data : { *(.data .data.*) }
  dosImageEnd = .;
  .bss (NOLOAD) : ALIGN(4) {
    dosZeroedStart = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(4);
    dosZeroedEnd = .;
  }
  dosHeapStart = .;
  dosStackReserve = STACK_RESERVE;
  dosHeapMinimum = HEAP_MINIMUM;
  /* The least memory in which the start can run, to ask the version and check the memory:
     the image, its zeroed data and the start's stack. A run needs the smallest heap and the
     whole stack's room besides, which the start checks. */
  dosStartNeeded = dosHeapStart + START_STACK;
  dosMemoryNeeded = dosHeapStart + HEAP_MINIMUM + STACK_RESERVE;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.*)
    *(.dtors) *(.gnu.*)
  }
}

ASSERT(dosImageEnd <= 0xFF00, "KORVALIX.COM is larger than a .COM file can be")
ASSERT(dosMemoryNeeded <= 0xFFFE, "the program, its heap and its stack do not fit 64 KB")
