# CRITICAL.COM FFNNCCAARR: stays resident and meets a DOS call with a critical error, as DOS
# would: the NN-th call of function FF (of 3Eh, 3Fh, 40h and 42h only those on a file's handle,
# 5 or above) calls the critical-error handler (interrupt 24h) with AH = AA (bit 7 clear for a
# disk error), DI = CC and BP:SI at a device header of its own (a character device's attributes,
# 8000h), instead of going to DOS. With RR = 01 it does the same once more at the next disk
# reset (function 0Dh) and then lets the reset go to DOS. (All numbers two hexadecimal digits.)
# If the handler returns, the call fails with carry set and AX = 001Fh (general failure).
# Notes in the BIOS data area, for DUMP.COM: 0040:00F2 counts the calls of function FF that went
# on to DOS after the error; 0040:00F4 holds AL as the handler returned it at the disk reset
# (FFFFh when it was not called there).

#include "hook_start_dos.inc"

settings:                               # as given on the command line
function: .byte 0
count:    .byte 0
code:     .byte 0
flags:    .byte 0
reentry:  .byte 0
armed:    .byte 1
header:   .word 0xFFFF, 0xFFFF, 0x8000, 0, 0
          .ascii "CRITICAL"

# Interrupt 24h as DOS calls it, with the error of the settings; AL as the handler returned it.
raise:
        pushw   %bx
        pushw   %bp
        pushw   %si
        pushw   %di
        movb    %cs:flags, %ah
        movb    %cs:code, %bl
        xorb    %bh, %bh
        movw    %bx, %di
        movw    %cs, %bp
        movw    $header, %si
        int     $0x24
        popw    %di
        popw    %si
        popw    %bp
        popw    %bx
        ret

dosHook:
        cmpb    $0x0D, %ah
        jne     .Lnot_reset
        disarmOrChain reentry
        pushw   %ax
        call    raise
        xorb    %ah, %ah
        pushw   %ds
        pushw   %ax
        movw    $0x0040, %ax
        movw    %ax, %ds
        popw    %ax
        movw    %ax, 0xF4
        popw    %ds
        popw    %ax
        jmp     .Lchain
.Lnot_reset:
        cmpb    %cs:function, %ah
        jne     .Lchain
        cmpb    $0x3E, %ah
        jb      .Lcounted
        cmpb    $0x40, %ah
        jbe     .Lon_handle
        cmpb    $0x42, %ah
        jne     .Lcounted
.Lon_handle:
        cmpw    $5, %bx
        jb      .Lchain
.Lcounted:
        cmpb    $0, %cs:armed
        je      .Lafter
        decb    %cs:count
        jnz     .Lchain
        movb    $0, %cs:armed
        call    raise
        # The handler came back: the call fails, carry set in the caller's flags.
        movw    $0x001F, %ax
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)
        popw    %bp
        iret
.Lafter:
        pushw   %ds
        pushw   %ax
        movw    $0x0040, %ax
        movw    %ax, %ds
        incw    0xF2
        popw    %ax
        popw    %ds
#include "hook_end_dos.inc"

install:
        movw    $settings, %di
        movw    $5, %cx
        call    tailBytes
        jc      .Lbad
        pushw   %ds
        movw    $0x0040, %ax
        movw    %ax, %ds
        movw    $0, 0xF2
        movw    $0xFFFF, 0xF4
        popw    %ds
        jmp     stayResident
.Lbad:
        movw    $0x4C01, %ax
        int     $0x21

#include "command_tail_dos.inc"
#include "resident_dos.inc"

        .section .note.GNU-stack, "", @progbits
