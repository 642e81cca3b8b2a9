# Cross-builds the Windows program with mingw-w64 and runs what the build made under wine.
# The -posix compilers: the others lack std::thread, which the tests' runner needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVALIX_PLATFORM win32)

set(KORVALIX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVALIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVALIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVALIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVALIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program static: one that needs the compiler's DLLs ends under wine with status 53 and
# prints nothing. No link time in the header: two builds of one commit are the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The tests run under wine; the program alone builds without it.
find_program(KORVALIX_WINE NAMES wine wine64)
if(KORVALIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVALIX_WINE})
endif()
