# EATMEM.COM xxxx: stays resident holding all the memory DOS gave it but xxxx paragraphs
# (hexadecimal), which it frees: the next program gets a block of about that size. Ends with
# status 1 when the tail holds no number, or asks to leave more than it has.

        .code16
        .section .text.entry, "ax"
        .globl  _start
_start:
        call    tailWord
        jc      .Lbad
        # What DOS gave: from the prefix to the segment named at its offset 2.
        movw    0x02, %dx
        movw    %cs, %ax
        subw    %ax, %dx
        subw    %bx, %dx                # less what is to be left free
        jbe     .Lbad
        cmpw    $((.Lend - _start + 0x100 + 15) / 16), %dx
        jb      .Lbad
        movw    $0x3100, %ax
        int     $0x21
.Lbad:
        movw    $0x4C01, %ax
        int     $0x21
#include "command_tail_dos.inc"
.Lend:

        .section .note.GNU-stack, "", @progbits
