# The web: the page korvalix.html, WebAssembly from emscripten (cmake/emscripten.cmake), tested in
# headless Chromium. (The names that cmake/platform.cmake lists.)

# --- The program --------------------------------------------------------------------------------
set(KORVALIX_HOST_SOURCES
  services/channel/channel_host_web.cpp
  services/console/screen_host_web.cpp
  services/frame/frame_host_web.cpp
)
# The page's own rules: its keys and its characters as the PC's.
set(KORVALIX_HOST_LIBRARIES korvalix_page_rules)
set(KORVALIX_PROGRAM_SOURCE main_web.cpp)
set(KORVALIX_RUN_ERROR_SOURCE services/run_error_exception.cpp)

# The services raise their failures as C++ exceptions, which emscripten leaves out by default.
target_compile_options(korvalix_options INTERFACE -fexceptions)
target_link_options(korvalix_options INTERFACE -fexceptions)

function(korvalix_platform_program target)
  # The program as the page's script, and the page, korvalix.html, that holds it.
  include(${PROJECT_SOURCE_DIR}/src/web/page_web.cmake)
endfunction()

# --- The tests ----------------------------------------------------------------------------------
# In a real browser.
set(KORVALIX_TEST_FOLDER tests/web)
set(KORVALIX_FAKES ON)
