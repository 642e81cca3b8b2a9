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
        andl    $-4, %esp
        movl    %esp, %ebp              # where DOS started the stack
        # Too little memory for the zeroed data, the least heap and the stack: say so and end
        # before anything is written outside what DOS gave.
        cmpl    $__memory_needed, %esp
        jb      .Lno_memory
        # The zeroed data: DOS does not clear memory beyond the file's bytes.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        # Static initialisers, if the link has any.
        movl    $__init_array_start, %ebx
.Linit:
        cmpl    $__init_array_end, %ebx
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
.Lnext_byte:
        lodsb
        testb   %al, %al
        jz      .Lend
        movb    %al, %dl
        movb    $0x06, %ah              # direct console output
        int     $0x21
        jmp     .Lnext_byte
.Lend:
        int     $0x20                   # status 0, on every DOS version
.Lout_of_memory:
        .asciz  "Out of memory"

        .text

# Interrupt 23h (Ctrl-C, Ctrl-Break): returning at once lets DOS go on with the service it was
# doing, so a break request never ends the run.
        .globl  dosBreakHandler
dosBreakHandler:
        iret

# Interrupts 00h (divide error) and 04h (overflow): the program's own code faulted. It leaves as
# an ordinary run-time error, on the program's own segment registers with interrupts on again.
        .globl  dosDivideErrorHandler
dosDivideErrorHandler:
        pushl   $11
        jmp     .Lfault
        .globl  dosOverflowHandler
dosOverflowHandler:
        pushl   $6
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
