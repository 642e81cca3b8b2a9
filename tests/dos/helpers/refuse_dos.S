# REFUSE.COM FFAAMMNNEEXX: stays resident and fails DOS calls that DOSBox itself would let
# through: from the NN-th call of function FF whose AL, masked with MM, is AA, every such call
# fails with carry set and AX = 00EE instead of going to DOS. Once one has failed, function 59h
# (extended error) answers AX = 00XX when XX is not 00; with 00 DOS answers it. (All numbers two
# hexadecimal digits.) Ends with status 1 when the tail holds anything else.

#include "hook_start_dos.inc"

settings:                               # as given on the command line
function: .byte 0
access:   .byte 0
mask:     .byte 0
count:    .byte 0
error:    .byte 0
extended: .byte 0
failed:   .byte 0

dosHook:
        cmpb    $0x59, %ah
        jne     .Lnot_extended
        cmpb    $0, %cs:failed
        je      .Lchain
        cmpb    $0, %cs:extended
        je      .Lchain
        movb    %cs:extended, %al
        xorb    %ah, %ah
        jmp     .Lcarry_clear
.Lnot_extended:
        cmpb    %cs:function, %ah
        jne     .Lchain
        pushw   %ax
        andb    %cs:mask, %al
        cmpb    %cs:access, %al
        popw    %ax
        jne     .Lchain
        cmpb    $1, %cs:count
        je      .Lfail
        decb    %cs:count
        jmp     .Lchain
.Lfail:
        movb    $1, %cs:failed
        movb    %cs:error, %al
        xorb    %ah, %ah
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)              # carry set in the caller's flags
        popw    %bp
        iret
.Lcarry_clear:
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFFE, 6(%bp)
        popw    %bp
        iret
#include "hook_end_dos.inc"

install:
        movw    $settings, %di
        movw    $6, %cx
        call    tailBytes
        jc      .Lbad
        cmpb    $0, count
        je      .Lbad
        jmp     stayResident
.Lbad:
        movw    $0x4C01, %ax
        int     $0x21

#include "command_tail_dos.inc"
#include "resident_dos.inc"

        .section .note.GNU-stack, "", @progbits
