# The page's toolchain: emscripten's own CMake platform, from the emscripten that `emcc` on the
# PATH belongs to (Debian's package keeps it in /usr/share/emscripten).
set(KORVALIX_PLATFORM web)
find_program(KORVALIX_EMCC emcc)
if(NOT KORVALIX_EMCC)
  message(FATAL_ERROR "emcc was not found (on Debian: apt-get install emscripten node-acorn)")
endif()
get_filename_component(korvalix_emcc_real "${KORVALIX_EMCC}" REALPATH)
get_filename_component(EMSCRIPTEN_ROOT_PATH "${korvalix_emcc_real}" DIRECTORY)
include("${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")
