# Windows: cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake), tested under wine. (The
# names that cmake/platform.cmake lists.)

# --- The program --------------------------------------------------------------------------------
set(KORVALIX_HOST_SOURCES
  services/channel/channel_host_win32.cpp
  services/console/console_api_win32.cpp
  services/console/console_host_win32.cpp
  services/console/screen_host_win32.cpp
  services/frame/frame_host_win32.cpp
  services/wide_text_win32.cpp
)
set(KORVALIX_HOST_LIBRARIES shell32)
set(KORVALIX_PROGRAM_SOURCE main_win32.cpp)
set(KORVALIX_RUN_ERROR_SOURCE services/run_error_exception.cpp)

# The version that Explorer shows in the program's properties, and its manifest.
include(${CMAKE_CURRENT_LIST_DIR}/windows_resources.cmake)

function(korvalix_platform_program target)
  # A static program starts without loading the C++ runtime.
  if(KORVALIX_STATIC AND NOT KORVALIX_SANITIZE)
    target_link_options(${target} PRIVATE -static)
  endif()
  korvalix_add_windows_resources(${target})
endfunction()

# --- The tests ----------------------------------------------------------------------------------
set(KORVALIX_TEST_FOLDER tests)
set(KORVALIX_FAKES ON)
# The Windows console, in memory.
set(KORVALIX_FAKE_SOURCES fake_console_api_win32.cpp)
set(KORVALIX_TEMPORARY_FOLDER support/temporary_folder_win32.cpp)
set(KORVALIX_HOST_TESTS
  host/channel_host_win32_test.cpp
  host/frame_host_win32_test.cpp
  host/screen_host_win32_test.cpp
  host/wide_text_win32_test.cpp
)
set(KORVALIX_E2E_HOST_TESTS
  e2e/program_run_win32.cpp
  e2e/windows_names_test.cpp
)
# Under wine each test program is one CTest test, run in one wine process, so that a slow start
# of wine on a busy machine is met once per program, and the launcher tells such a start from a
# failing test.
set(KORVALIX_TEST_LAUNCHER
    bash ${PROJECT_SOURCE_DIR}/tests/support/wine_launcher.sh ${CMAKE_CROSSCOMPILING_EMULATOR})
set(KORVALIX_TEST_LABELS windows)
# Wine starts a Windows program's children itself.
set(KORVALIX_PROGRAM_EMULATOR)

function(korvalix_platform_tests)
  # The console route under wine, in a real terminal (tmux).
  add_test(NAME WindowsConsole.InATerminalUnderWine
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/console_tmux_win32.sh
                   $<TARGET_FILE:korvalix>)
  set_tests_properties(WindowsConsole.InATerminalUnderWine PROPERTIES
                       LABELS "windows;terminal" SKIP_RETURN_CODE 77)
  # What only the machine below wine can set up: a serial port whose line never answers (a
  # terminal's, through wine's own port names), and a limit on the size of files inside the site.
  add_test(NAME WindowsHost.ASerialPortThatNeverAnswersUnderWine
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_host_win32.sh
                   $<TARGET_FILE:korvalix> serial)
  add_test(NAME WindowsHost.AFileSizeLimitInsideTheSiteUnderWine
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_host_win32.sh
                   $<TARGET_FILE:korvalix> limit)
  set_tests_properties(WindowsHost.ASerialPortThatNeverAnswersUnderWine
                       WindowsHost.AFileSizeLimitInsideTheSiteUnderWine PROPERTIES
                       LABELS "windows;e2e" SKIP_RETURN_CODE 77)
endfunction()
