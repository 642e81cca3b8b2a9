# MS-DOS: KORVALIX.COM, cross-built with g++ -m16 (cmake/dos-i386.cmake), tested in DOSBox. (The
# names that cmake/platform.cmake lists.)

# --- The program --------------------------------------------------------------------------------
set(KORVALIX_HOST_SOURCES
  services/channel/channel_host_dos.cpp
  services/console/console_host_dos.cpp
  services/console/screen_host_dos.cpp
  services/frame/frame_host_dos.cpp
)
set(KORVALIX_HOST_LIBRARIES)
set(KORVALIX_PROGRAM_SOURCE main_dos.cpp)
# DOS has no exceptions: a RunError travels by a long jump.
set(KORVALIX_RUN_ERROR_SOURCE services/run_error_dos.cpp)

# The program's entry and interrupt handlers are assembly.
enable_language(ASM)

function(korvalix_platform_program target)
  # The DOS program's entry and runtime (src/dos/), which it links in place of a C and C++
  # library, and the flat binary made of it.
  add_subdirectory(${PROJECT_SOURCE_DIR}/src/dos ${PROJECT_BINARY_DIR}/src/dos)
  target_link_libraries(${target} PRIVATE korvalix_dos_base korvalix_dos_runtime)
  korvalix_dos_com(${target} KORVALIX.COM)
endfunction()

# --- The tests ----------------------------------------------------------------------------------
# In DOSBox, by a runner built for this machine, with helper programs for DOS.
set(KORVALIX_TEST_FOLDER tests/dos)
# The fakes need a C++ library that the DOS program does not have.
set(KORVALIX_FAKES OFF)
