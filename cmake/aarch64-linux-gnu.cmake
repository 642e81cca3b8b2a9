# Cross-builds the Linux program for 64-bit ARM (Debian's arm64) with g++-aarch64-linux-gnu and
# runs what the build made under qemu-aarch64, as a Cortex-A53: the processor of a Raspberry
# Pi 3 and Zero 2 W, the oldest that 64-bit Raspberry Pi OS runs on.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KORVALIX_CROSS_TRIPLET aarch64-linux-gnu)
set(KORVALIX_DEBIAN_ARCHITECTURE arm64)
set(KORVALIX_QEMU qemu-aarch64)
set(KORVALIX_QEMU_CPU cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
