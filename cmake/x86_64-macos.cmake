# Cross-builds the macOS program for Intel Macs (x86-64), for macOS 11 and later.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVALIX_MACOS_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
