# What `cmake --install` puts under the prefix, and the packages that CPack makes of it: on
# Linux a .tar.gz and a Debian package (the program in bin/, its manual page in
# share/man/man1/), on Windows a .zip holding korvalix.exe and a plain-text read-me beside it.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS korvalix RUNTIME DESTINATION . COMPONENT korvalix)
  # Windows editors expect CR LF; the source stays LF in the repository.
  configure_file(packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION . COMPONENT korvalix)
else()
  install(TARGETS korvalix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT korvalix)
  configure_file(doc/korvalix.1.in korvalix.1 @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvalix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT korvalix)
endif()

set(CPACK_PACKAGE_NAME korvalix)
set(CPACK_PACKAGE_VENDOR "korvalix developers")
set(CPACK_PACKAGE_CONTACT "korvalix developers <korvalix@example.org>")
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
  set(CPACK_GENERATOR ZIP)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR TGZ DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()

# The Debian package: korvalix_<version>_<arch>.deb, its dependencies as dpkg-shlibdeps finds
# them in the program (none for the statically linked release build).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian keeps its manual pages compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_manual_page.cmake)
set(CPACK_KORVALIX_MANUAL_PAGE ${CMAKE_INSTALL_MANDIR}/man1/korvalix.1)

include(CPack)
