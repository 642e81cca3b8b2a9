# LATEKEY.COM xxxx: stays resident and types the key xxxx (scan code, then character, in
# hexadecimal) once, the moment a program asks DOS to flush the keyboard buffer and then read a
# key without echo (function 0Ch with AL = 07h): the flush is done, the key goes into the BIOS
# keyboard buffer, and the read follows. So the key is typed after the flush, as a user's key
# would be, and a test needs no timing. The cursor's shape at that moment is noted in the BIOS
# data area's word at 0040:00F0 (FFFFh until then). Ends with status 1 when the tail holds no
# key.

#include "hook_start_dos.inc"

key:    .word   0
armed:  .byte   0

# The hook on interrupt 21h.
dosHook:
        cmpw    $0x0C07, %ax
        jne     .Lchain
        disarmOrChain armed
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        movb    $0x03, %ah              # the cursor's shape, noted
        xorb    %bh, %bh
        int     $0x10
        movw    $0x0040, %ax
        movw    %ax, %ds
        movw    %cx, 0xF0
        popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        movw    $0x0C00, %ax            # the flush alone
        pushfw
        lcallw  *%cs:oldDos
        pushw   %cx
        movw    %cs:key, %cx
        movb    $0x05, %ah              # the key into the BIOS buffer
        int     $0x16
        popw    %cx
        movw    $0x0700, %ax            # and the read
#include "hook_end_dos.inc"

install:
        call    tailWord
        jnc     .Lhook
        movw    $0x4C01, %ax
        int     $0x21
.Lhook:
        movw    %bx, key
        pushw   %ds
        movw    $0x0040, %ax
        movw    %ax, %ds
        movw    $0xFFFF, 0xF0
        popw    %ds
        movb    $1, armed
        jmp     stayResident

#include "command_tail_dos.inc"
#include "resident_dos.inc"

        .section .note.GNU-stack, "", @progbits
