# The part that the Linux cross-builds share (aarch64-linux-gnu.cmake, arm-linux-gnueabihf.cmake
# set KORVALIX_CROSS_TRIPLET, CMAKE_SYSTEM_PROCESSOR and the emulator's KORVALIX_QEMU and
# KORVALIX_QEMU_CPU first): Debian's cross compilers, the target's libraries from their cross
# folder /usr/TRIPLET, and what the build made run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(KORVALIX_PLATFORM posix)

set(CMAKE_C_COMPILER ${KORVALIX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVALIX_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVALIX_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program static, the tests too, so that qemu-user needs no copy of the target's shared
# libraries (its -L folder would also stand in for the root in every path the program looks
# up, and hide /dev from it).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run under qemu-user, on the oldest processor the packages are for. No binfmt
# registration is needed: every run names the emulator. The program alone builds without it.
find_program(KORVALIX_QEMU_PROGRAM ${KORVALIX_QEMU})
if(KORVALIX_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVALIX_QEMU_PROGRAM} -cpu ${KORVALIX_QEMU_CPU})
endif()
