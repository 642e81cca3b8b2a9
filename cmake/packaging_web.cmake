# The page has no package: korvalix.html is a download of its own beside the packages, with its
# checksum file korvalix.html.sha256 (in the form sha256sum -c reads), made with the page.
add_custom_command(
  OUTPUT ${KORVALIX_PAGE}.sha256
  COMMAND ${CMAKE_COMMAND} -DFILE=${KORVALIX_PAGE} -P ${CMAKE_CURRENT_LIST_DIR}/checksum_file.cmake
  DEPENDS ${KORVALIX_PAGE} ${CMAKE_CURRENT_LIST_DIR}/checksum_file.cmake
  VERBATIM)
add_custom_target(korvalix_page_checksum ALL DEPENDS ${KORVALIX_PAGE}.sha256)
add_dependencies(korvalix_page_checksum korvalix_page)
