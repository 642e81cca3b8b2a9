# Cross-builds the Linux program for 32-bit ARM (Debian's armhf: ARMv7 with hardware floating
# point) with g++-arm-linux-gnueabihf and runs what the build made under qemu-arm, as a
# Cortex-A7: the processor of a Raspberry Pi 2, the oldest ARMv7 Raspberry Pi.
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(KORVALIX_CROSS_TRIPLET arm-linux-gnueabihf)
set(KORVALIX_DEBIAN_ARCHITECTURE armhf)
set(KORVALIX_QEMU qemu-arm)
set(KORVALIX_QEMU_CPU cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
