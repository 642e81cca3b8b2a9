# What `cmake --install` puts under the prefix, and the packages that CPack makes of it. Each
# host has its section: the files it installs, then the packages it makes of them. Every package
# carries the licence and gets a SHA-256 checksum file beside it, and its files bear one time
# taken from the sources, so that two builds of one commit make the same bytes.
if(EMSCRIPTEN)
  # --- The page: korvalix.html is a download of its own beside the packages, with its checksum
  # file korvalix.html.sha256 (in the form sha256sum -c reads), made with the page.
  add_custom_command(
    OUTPUT ${KORVALIX_PAGE}.sha256
    COMMAND ${CMAKE_COMMAND} -DFILE=${KORVALIX_PAGE} -P ${CMAKE_CURRENT_LIST_DIR}/checksum_file.cmake
    DEPENDS ${KORVALIX_PAGE} ${CMAKE_CURRENT_LIST_DIR}/checksum_file.cmake
    VERBATIM)
  add_custom_target(korvalix_page_checksum ALL DEPENDS ${KORVALIX_PAGE}.sha256)
  add_dependencies(korvalix_page_checksum korvalix_page)
  return()
endif()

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
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${korvalix_system}-${korvalix_arch}")

if(WIN32)
  # --- Windows: a .zip holding korvalix.exe with a plain-text read-me and the licence beside it.
  install(TARGETS korvalix RUNTIME DESTINATION . COMPONENT korvalix)
  # Windows editors expect CR LF; the sources stay LF in the repository.
  configure_file(packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION . COMPONENT korvalix)
  set(CPACK_GENERATOR ZIP)
elseif(KORVALIX_PLATFORM STREQUAL "dos")
  # --- DOS: a .zip of 8.3 names, KORVALIX.COM with its read-me and licence.
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_dos.cmake)
else()
  # --- Linux and other POSIX hosts: the program in bin/, its manual page in share/man/man1/,
  # the licence in share/doc/korvalix/.
  install(TARGETS korvalix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT korvalix)
  configure_file(doc/korvalix.1.in korvalix.1 @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvalix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT korvalix)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.txt
          COMPONENT korvalix)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_KORVALIX_MANUAL_PAGE ${CMAKE_INSTALL_MANDIR}/man1/korvalix.1)
  set(CPACK_KORVALIX_LICENCE ${CMAKE_INSTALL_DOCDIR}/LICENSE.txt)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # --- The Debian package, korvalix_<version>_<arch>.deb: the same files, with the manual page
  # compressed and Debian's own copyright file and changelog in place of the licence (the
  # staging script puts them in), and its dependencies as dpkg-shlibdeps finds them (none for
  # the statically linked program).
  list(APPEND CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A cross-build names the target's architecture (its toolchain file does); CPack would take
  # this machine's from dpkg.
  if(KORVALIX_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KORVALIX_DEBIAN_ARCHITECTURE})
  endif()

  # The copyright file in Debian's machine-readable format, from LICENSE: the holders of its
  # copyright line, and its permission notice as the text of the Expat licence.
  string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" KORVALIX_COPYRIGHT_HOLDERS "${KORVALIX_COPYRIGHT}")
  file(READ LICENSE korvalix_licence)
  string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" korvalix_notice "${korvalix_licence}")
  string(STRIP "${korvalix_notice}" korvalix_notice)
  string(REPLACE "\n\n" "\n.\n" korvalix_notice "${korvalix_notice}")
  string(REPLACE "\n" "\n " KORVALIX_LICENCE_NOTICE " ${korvalix_notice}")
  set(korvalix_deb_files ${CMAKE_CURRENT_BINARY_DIR}/debian)
  configure_file(packaging/debian/copyright.in ${korvalix_deb_files}/copyright @ONLY)

  korvalix_date_epoch("${KORVALIX_RELEASE_DATE}" korvalix_release_epoch)
  korvalix_changelog_date(${korvalix_release_epoch} KORVALIX_CHANGELOG_DATE)
  configure_file(packaging/debian/changelog.in ${korvalix_deb_files}/changelog @ONLY)
  configure_file(packaging/debian/lintian-overrides ${korvalix_deb_files}/lintian-overrides
                 COPYONLY)
  set(CPACK_KORVALIX_DEB_FILES ${korvalix_deb_files})
endif()

include(CPack)
