# The Windows program's version resource and application manifest, compiled by the mingw tools'
# resource compiler (windres) from the version, description and copyright line set once for the
# project.
enable_language(RC)

# Adds them to a program target.
function(korvalix_add_windows_resources target)
  # "Copyright (c) 2026 the korvalix authors" gives "the korvalix authors".
  string(REGEX REPLACE "^Copyright (\\(c\\) )?[0-9, -]+" "" KORVALIX_AUTHORS "${KORVALIX_COPYRIGHT}")
  set(KORVALIX_MANIFEST "${PROJECT_SOURCE_DIR}/src/korvalix_win32.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/src/korvalix_win32.rc.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/korvalix_win32.rc" @ONLY)
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/korvalix_win32.rc")
  # windres reads the manifest itself; a change to it must rebuild the resource.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/korvalix_win32.rc" PROPERTIES
                              OBJECT_DEPENDS "${KORVALIX_MANIFEST}")
endfunction()
