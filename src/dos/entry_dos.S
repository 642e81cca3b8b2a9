# The entry of KORVALIX.COM and the interrupt handlers that C++ cannot express.
#
# DOS starts a .COM with CS = DS = ES = SS = the program segment prefix and the stack at the top
# of the segment. The C++ code is 32-bit code in real mode: it addresses the stack with ESP and
# calls with 32-bit return addresses (calll/retl), so ESP must hold the 16-bit SP before any of
# it runs.

        .code16
        .section .text.entry, "ax"
        .globl _start
_start:
        cld
        movzwl  %sp, %esp
        # A block shorter than the segment ends the stack's room sooner: DOS should have started
        # the stack at the block's end then, but not every DOS does (DOSBox starts it at FFFEh).
        movw    0x02, %ax               # the prefix's segment beyond the program's memory
        movw    %cs, %dx
        subw    %dx, %ax
        cmpw    $0x1000, %ax
        jae     .Lwhole_segment
        movzwl  %ax, %eax
        shll    $4, %eax
        cmpl    %eax, %esp
        jbe     .Lwhole_segment
        movl    %eax, %esp
.Lwhole_segment:
        andl    $-4, %esp
        movl    %esp, %ebp              # the stack's top
        # The whole version test comes before anything else, whatever memory DOS gave: DOS 1
        # (which reports 0) gets nothing at all, 2.00 to 2.09 the start-up refusal, which needs
        # no more than the file's bytes and the few words of stack that function 06h takes.
        # DOS 5 and later read AL (00h: the maker's number in BH).
        movw    $0x3000, %ax
        int     $0x21
        cmpb    $2, %al
        jb      .Lend
        xchgb   %al, %ah                # major and minor as one number, major first
        cmpw    $0x020A, %ax
        movw    $.Lrefusal, %si
        jb      .Lwrite_then_end
        # Too little memory for the zeroed data and the stack that the start runs on: say so and
        # end before anything is written outside what DOS gave.
        cmpl    $dosStartNeeded, %esp
        jb      .Lno_memory
        # The zeroed data: DOS does not clear memory beyond the file's bytes.
        movw    $dosZeroedStart, %di
        movw    $dosZeroedEnd, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        # Static initialisers, if the link has any.
        movl    $dosInitStart, %ebx
.Linit:
        cmpl    $dosInitEnd, %ebx
        jae     .Lmain
        pushl   %ebx
        calll   *(%ebx)
        popl    %ebx
        addl    $4, %ebx
        jmp     .Linit
.Lmain:
        pushl   %ebp
        calll   dosProgramMain          # ends the process itself
        movw    $0x4CFF, %ax
        int     $0x21

.Lno_memory:
        movw    $.Lout_of_memory, %si
# The text at SI, up to its NUL, then the end with the status in the byte after the NUL.
.Lwrite_then_end:
        lodsb
        testb   %al, %al
        jz      .Lwritten
        movb    %al, %dl
        movb    $0x06, %ah              # direct console output
        int     $0x21
        jmp     .Lwrite_then_end
.Lwritten:
        lodsb
        movb    $0x4C, %ah
        int     $0x21
.Lend:
        int     $0x20                   # status 0, on DOS 1 too
.Lout_of_memory:
        .asciz  "Out of memory"
        .byte   0
.Lrefusal:                              # REFUSAL_LEAD_IN and REFUSAL_DOS_VERSION
        .asciz  "\r\nrun-time error R6004\r\n- DOS 2.10 or later required"
        .byte   255

        .section .text.dosCall21, "ax"

# int dosCall21(registers): interrupt 21h with the six general registers of the record (AX, BX,
# CX, DX, SI, DI, a word each) in and out; gives 1 when DOS set the carry flag. It lives here, out
# of the compiler's sight, so that the compiler knows a call of it can come back by the long jump
# of the critical-error handler; the interrupt within inline assembly it would take for one that
# never does. DS, ES and the registers the caller keeps are kept (function 59h changes DS, ES
# and BP); the record is written back through CS, which is the same segment.
        .globl  dosCall21
dosCall21:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movl    24(%esp), %ebp          # the record
        pushl   %ebp
        movw    (%ebp), %ax
        movw    2(%ebp), %bx
        movw    4(%ebp), %cx
        movw    6(%ebp), %dx
        movw    8(%ebp), %si
        movw    10(%ebp), %di
        int     $0x21
        popl    %ebp                    # no flag changes from here to the carry's test
        movw    %ax, %cs:(%ebp)
        movw    %bx, %cs:2(%ebp)
        movw    %cx, %cs:4(%ebp)
        movw    %dx, %cs:6(%ebp)
        movw    %si, %cs:8(%ebp)
        movw    %di, %cs:10(%ebp)
        sbbl    %eax, %eax
        negl    %eax
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .section .text.dosHandlers, "ax"

# Interrupt 23h (Ctrl-C, Ctrl-Break): returning at once lets DOS go on with the service it was
# doing, so a break request never ends the run.
        .globl  dosBreakHandler
dosBreakHandler:
        iret

# Interrupts 00h (divide error) and 04h (overflow): the program's own code faulted. The fault
# goes to the runtime by its vector's number, on the program's own segment registers with
# interrupts on again.
        .globl  dosDivideErrorHandler
dosDivideErrorHandler:
        pushl   $0x00
        jmp     .Lfault
        .globl  dosOverflowHandler
dosOverflowHandler:
        pushl   $0x04
.Lfault:
        popl    %edx
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, %bx
        cmpw    %ax, %bx
        je      .Lon_own_stack
        cli
        movw    %ax, %ss
        movl    $dosHandlerStackTop, %esp
.Lon_own_stack:
        sti
        cld
        pushl   %edx
        calll   dosRaiseFault           # never returns

# Interrupt 24h, the critical-error handler. DOS calls it on its own stack, with AH bit 7 clear
# for a disk error, the error code in the low byte of DI and BP:SI at the failing device's
# header. During the handler's own disk reset it returns "ignore" (AL = 00h) at once; otherwise
# it notes the error and abandons the DOS call: it leaves DOS's stack for one of the program's
# own and resumes the program where the call was made, never returning to DOS.
        .globl  dosCriticalErrorHandler
dosCriticalErrorHandler:
        cmpb    $0, %cs:dosDiskResetRunning
        je      .Labandon
        movb    $0, %al
        iret
.Labandon:
        movb    %ah, %cs:dosCriticalDeviceFlags
        movw    %di, %ax
        movb    %al, %cs:dosCriticalCode
        movw    %bp, %ds
        movw    4(%si), %ax             # the device header's attribute word
        movw    %ax, %cs:dosCriticalAttribute
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cli
        movw    %ax, %ss
        movl    $dosHandlerStackTop, %esp
        sti
        cld
        calll   dosResumeAfterCriticalError   # never returns

        .bss
        .balign 4
        .skip   512
        .globl  dosHandlerStackTop
dosHandlerStackTop:

        .section .note.GNU-stack, "", @progbits
