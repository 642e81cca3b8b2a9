# Cross-builds the MS-DOS program, KORVALIX.COM: real-mode code for a 386 or later from Debian's
# g++ (-m16 emits 32-bit operations with the prefixes that real mode needs; g++-12-multilib
# gives the 32-bit headers), linked by GNU ld into a flat binary that DOS loads at offset 100h of
# one 64 KB segment. No C or C++ runtime library is linked: the program brings the little it needs.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KORVALIX_PLATFORM dos)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_OBJCOPY objcopy)

# Nothing can be linked and run here without the program's own start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# No exceptions, RTTI or unwind tables (a failure leaves by a long jump); no stack protector or
# position-independent code (there is no loader). The library's assertions stay on: on DOS
# nothing else stops a stray index. Small stack alignment: DOS starts the stack at FFFEh.
set(KORVALIX_DOS_FLAGS
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pie -fno-stack-protector \
-mpreferred-stack-boundary=2 -ffunction-sections -fdata-sections -D_GLIBCXX_ASSERTIONS")
set(CMAKE_CXX_FLAGS_INIT "${KORVALIX_DOS_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-m16 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments -Wl,--build-id=none")

# The tests run in DOSBox, from a runner built for this machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
