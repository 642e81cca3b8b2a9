# Cross-builds the macOS program for Apple silicon (arm64), for macOS 11 and later.
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(KORVALIX_MACOS_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
