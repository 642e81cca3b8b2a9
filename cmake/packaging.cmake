# What every package shares, for cmake/packaging_PLATFORM.cmake, which includes this first, then
# names the files that `cmake --install` puts under the prefix and the packages that CPack makes
# of them, then includes CPack. Every package carries the licence and gets a SHA-256 checksum
# file beside it, and its files bear one time taken from the sources, so that two builds of one
# commit make the same bytes.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/package_dates.cmake)

set(CPACK_PACKAGE_NAME korvalix)
set(CPACK_PACKAGE_VENDOR "korvalix developers")
set(CPACK_PACKAGE_CONTACT "${KORVALIX_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "korvalix treats RR.EXE, the executable of the game Redneck Rampage v1.01."
  "It reads the five bytes at byte offset 370160 of the file: the game's"
  "unfixed code gets the fix for the crash in the game's sound, an applied fix"
  "can be undone (and is read back to confirm it), and any other file is left"
  "untouched. One Y/N question, no options, and nothing else in the file is"
  "changed.")
set(CPACK_STRIP_FILES ON)
# The packages hold our component alone: a test framework built from source alongside (as for
# Windows) brings install rules of its own, which stay out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};korvalix;/")
set(CPACK_PACKAGE_CHECKSUM SHA256)

# For each package CPack reads package_epoch.cmake first, runs package_staging.cmake on its
# staging folder, and package_normalise.cmake on the package it has made.
korvalix_package_epoch(CPACK_KORVALIX_SOURCE_DATE_EPOCH)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_epoch.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_normalise.cmake)

if(CMAKE_SYSTEM_PROCESSOR)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" korvalix_arch)
else()
  set(korvalix_arch unknown)
endif()
if(korvalix_arch STREQUAL "amd64")
  set(korvalix_arch x86_64)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}" korvalix_system)
if(korvalix_system STREQUAL "darwin")
  set(korvalix_system macos)
endif()
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${korvalix_system}-${korvalix_arch}")
