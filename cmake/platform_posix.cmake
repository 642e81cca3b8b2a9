# POSIX: Linux on x86-64, and on ARM as cmake/linux-cross.cmake cross-builds it; any POSIX system
# that builds for itself. (The names that cmake/platform.cmake lists.)

# --- The program --------------------------------------------------------------------------------
set(KORVALIX_HOST_SOURCES
  services/channel/channel_host_posix.cpp
  services/console/console_host_posix.cpp
  services/console/screen_host_posix.cpp
  services/console/terminal_guard_posix.cpp
  services/console/terminal_input_posix.cpp
  services/console/terminal_output_posix.cpp
  services/console/terminal_wait_posix.cpp
  services/frame/frame_host_posix.cpp
)
set(KORVALIX_HOST_LIBRARIES)
set(KORVALIX_PROGRAM_SOURCE main_posix.cpp)
set(KORVALIX_RUN_ERROR_SOURCE services/run_error_exception.cpp)

# 64-bit file offsets, entry numbers and times on a 32-bit system too (armhf): else a target of
# 4 GiB or more, a folder whose entries have 64-bit numbers or places, or a file dated after 2038
# fails to open there as not found. Nothing changes where they are 64 bits already.
target_compile_definitions(korvalix_options INTERFACE _FILE_OFFSET_BITS=64 _TIME_BITS=64)

# The call that puts a file's written bytes on the device: fdatasync where the system declares
# it; fsync, which also writes the file's times, where it does not (macOS).
include(CheckSymbolExists)
check_symbol_exists(fdatasync unistd.h KORVALIX_HAS_FDATASYNC)
if(KORVALIX_HAS_FDATASYNC)
  target_compile_definitions(korvalix_options INTERFACE KORVALIX_DATA_SYNC=fdatasync)
else()
  target_compile_definitions(korvalix_options INTERFACE KORVALIX_DATA_SYNC=fsync)
endif()

function(korvalix_platform_program target)
  # A static program starts without loading the C++ runtime: a run costs less than dd. (macOS
  # links no static program.)
  if(KORVALIX_STATIC AND NOT KORVALIX_SANITIZE AND NOT APPLE)
    target_link_options(${target} PRIVATE -static)
  endif()
  # Where the toolchain asks for it (cmake/macos.cmake), the program is stripped as it is built.
  if(KORVALIX_STRIP_WHEN_LINKED)
    add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_STRIP} $<TARGET_FILE:${target}>
                       VERBATIM)
  endif()
endfunction()

# --- The tests ----------------------------------------------------------------------------------
set(KORVALIX_TEST_FOLDER tests)
set(KORVALIX_FAKES ON)
set(KORVALIX_FAKE_SOURCES)
set(KORVALIX_TEMPORARY_FOLDER support/temporary_folder_posix.cpp)
set(KORVALIX_HOST_TESTS
  host/channel_host_posix_test.cpp
  host/screen_host_posix_test.cpp
  host/terminal_input_posix_test.cpp
  host/terminal_output_posix_test.cpp
  host/terminal_wait_posix_test.cpp
  support/terminal_session_probe_posix.cpp
)
set(KORVALIX_E2E_HOST_TESTS
  e2e/dated_target_test.cpp
  e2e/fault_setup_posix.cpp
  e2e/large_target_test.cpp
  e2e/no_devices_test.cpp
  e2e/program_run_posix.cpp
  e2e/read_only_target_test.cpp
  e2e/signals_test.cpp
  e2e/small_stack_test.cpp
  e2e/unlisted_folder_test.cpp
  e2e/unusable_target_test.cpp
  e2e/working_folder_test.cpp
)
# What only Linux sets up or shows: a hole punched in the target (fallocate), a lease on it, a
# device of our own through /dev/fuse, the program's descriptors in /proc.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  list(APPEND KORVALIX_E2E_HOST_TESTS
    e2e/closed_handles_test.cpp
    e2e/full_disk_test.cpp
    e2e/leased_target_test.cpp
    e2e/lying_device_posix.cpp
    e2e/lying_device_test.cpp
  )
endif()
# Each test is a CTest test of its own.
set(KORVALIX_TEST_LAUNCHER)
# A program built for another processor runs under the emulator that runs the tests (qemu-user
# for ARM).
set(KORVALIX_PROGRAM_EMULATOR)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " KORVALIX_PROGRAM_EMULATOR)
endif()

function(korvalix_platform_tests)
  # End-to-end in a real terminal: tmux, Debian's xterm and rxvt-unicode under Xvfb, and a
  # pseudo-terminal that the tests play. They watch the program and its terminal through Linux's
  # /proc, prctl and close_range.
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
  endif()
  korvalix_test_program(korvalix_terminal_tests LABEL terminal
    SOURCES
      e2e/cleanup_watch_posix.cpp
      e2e/fault_setup_posix.cpp
      e2e/program_run.cpp
      e2e/program_run_posix.cpp
      e2e/terminal_answers_test.cpp
      e2e/terminal_cleanup_test.cpp
      e2e/terminal_session_posix.cpp
      e2e/terminal_job_control_test.cpp
      e2e/terminal_signals_test.cpp
      e2e/terminal_test.cpp
      e2e/terminal_xterm_test.cpp
      support/terminal_session_probe_posix.cpp
      ${KORVALIX_TEMPORARY_FOLDER}
  )
  korvalix_runs_program(korvalix_terminal_tests)
endfunction()
