# WATCH.COM: stays resident and notes, in its own memory, the DOS and BIOS calls that a test
# looks at: each call of function 06h that writes (DL not FFh) as 06h and DL; each open (3Dh)
# and create (3Ch) as the function's number and the name at DS:DX, its NUL included (at most 255
# bytes of it); each call of function 30h (version) as 30h and AL; each setting of a device's
# information (function 44h, AL = 01h) as 44h and DX, low byte first; and the keyboard functions
# (interrupt 16h) as 16h and AH, where AH is not the function noted last, so that a loop that
# polls the keyboard is noted once. The calls go on to DOS and the BIOS unchanged. Notes that do
# not fit are dropped.
# For DUMP.COM: the word at 0040:00F6 holds WATCH.COM's segment; there, at offset 103h, stand
# "WATCH", the notes' length (a word) and the notes.

        .code16
        .section .text.entry, "ax"
        .globl  _start
_start:
        .byte   0xE9                    # a near jump, so that what follows has its place
        .word   install - (_start + 3)
signature:
        .ascii  "WATCH"
length:
        .word   0
notes:
        .skip   4096
notesEnd:
oldDos:
        .word   0, 0
oldKeyboard:
        .word   0, 0
lastKeyboard:
        .byte   0xFF

# AL noted; BX is used.
note:
        movw    %cs:length, %bx
        cmpw    $(notesEnd - notes), %bx
        jae     1f
        movb    %al, %cs:notes(%bx)
        incw    %cs:length
1:
        ret

dosHook:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %si
        cmpb    $0x06, %ah
        je      .Loutput
        cmpb    $0x3C, %ah
        je      .Lname
        cmpb    $0x3D, %ah
        je      .Lname
        cmpw    $0x4401, %ax
        je      .Ldevice
        cmpb    $0x30, %ah
        je      .Lversion
        jmp     .Ldone
.Lversion:
        movb    %al, %cl
        movb    $0x30, %al
        call    note
        movb    %cl, %al
        call    note
        jmp     .Ldone
.Ldevice:
        movb    $0x44, %al
        call    note
        movb    %dl, %al
        call    note
        movb    %dh, %al
        call    note
        jmp     .Ldone
.Loutput:
        cmpb    $0xFF, %dl
        je      .Ldone
        movb    $0x06, %al
        call    note
        movb    %dl, %al
        call    note
        jmp     .Ldone
.Lname:
        movb    %ah, %al
        call    note
        movw    %dx, %si
        movw    $255, %cx
.Lname_byte:
        movb    (%si), %al              # DS is the caller's
        call    note
        testb   %al, %al
        jz      .Ldone
        incw    %si
        loop    .Lname_byte
.Ldone:
        popw    %si
        popw    %cx
        popw    %bx
        popw    %ax
        ljmpw   *%cs:oldDos

keyboardHook:
        cmpb    %cs:lastKeyboard, %ah
        je      1f
        movb    %ah, %cs:lastKeyboard
        pushw   %ax
        pushw   %bx
        movb    $0x16, %al
        call    note
        movb    %cs:lastKeyboard, %al
        call    note
        popw    %bx
        popw    %ax
1:
        ljmpw   *%cs:oldKeyboard
residentEnd:

install:
        pushw   %ds
        movw    $0x0040, %ax
        movw    %ax, %ds
        movw    %cs, 0xF6
        popw    %ds
        movw    $0x3516, %ax
        int     $0x21
        movw    %bx, oldKeyboard
        movw    %es, oldKeyboard + 2
        movw    $keyboardHook, %dx
        movw    $0x2516, %ax
        int     $0x21
        jmp     stayResident

#include "resident_dos.inc"

        .section .note.GNU-stack, "", @progbits
