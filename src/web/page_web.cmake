# The page: the program compiled to WebAssembly in one script, korvalix.js (the WebAssembly
# inlined in it), and korvalix.html, the page that holds that script and the page's own.
set(KORVALIX_PAGE_IMPORTS
  ${CMAKE_CURRENT_SOURCE_DIR}/services/channel/channel_host_web.js
  ${CMAKE_CURRENT_SOURCE_DIR}/services/console/screen_host_web.js
  ${CMAKE_CURRENT_SOURCE_DIR}/services/frame/frame_host_web.js
)
set(KORVALIX_PAGE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/web/korvalix_web.html.in
  ${CMAKE_CURRENT_SOURCE_DIR}/web/screen_lines_web.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/screen_view_web.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/keyboard_web.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/key_bar_web.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/folder_web.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/outcome_web.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page_web.js
)

set_target_properties(korvalix PROPERTIES SUFFIX .js LINK_DEPENDS "${KORVALIX_PAGE_IMPORTS}")
foreach(import IN LISTS KORVALIX_PAGE_IMPORTS)
  target_link_options(korvalix PRIVATE "SHELL:--js-library ${import}")
endforeach()
target_link_options(korvalix PRIVATE
  # A wait for a key, or for the page to read a file, hands the page back its events.
  -sASYNCIFY
  "SHELL:-sASYNCIFY_IMPORTS=[pageWaitKey,pageReadFile]"
  -sASYNCIFY_STACK_SIZE=65536
  # One script that the page holds, which makes a fresh instance of the program for each run.
  -sSINGLE_FILE
  -sMODULARIZE
  -sEXPORT_NAME=createKorvalix
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  "SHELL:-sEXPORTED_FUNCTIONS=[_korvalixRun]"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=[ccall]"
)

# emscripten's optimiser needs acorn, which Debian keeps outside node's own search path.
find_path(KORVALIX_ACORN_DIR acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(KORVALIX_ACORN_DIR)
  set_target_properties(korvalix PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${KORVALIX_ACORN_DIR}")
endif()

set(KORVALIX_PAGE ${CMAKE_BINARY_DIR}/korvalix.html CACHE INTERNAL "The page that the build makes")
add_custom_command(
  OUTPUT ${KORVALIX_PAGE}
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/korvalix_web.html.in
          -DPROGRAM=$<TARGET_FILE:korvalix> -DOUTPUT=${KORVALIX_PAGE}
          -P ${PROJECT_SOURCE_DIR}/cmake/inline_page.cmake
  DEPENDS korvalix ${KORVALIX_PAGE_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/inline_page.cmake
  COMMENT "Making korvalix.html"
  VERBATIM)
add_custom_target(korvalix_page ALL DEPENDS ${KORVALIX_PAGE})
