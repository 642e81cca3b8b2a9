# The POSIX packages: a .tar.gz holding the program in bin/, its manual page in share/man/man1/
# and the licence in share/doc/korvalix/; on Linux a Debian package of the same files too.
include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)

install(TARGETS korvalix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT korvalix)
configure_file(doc/korvalix.1.in korvalix.1 @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvalix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT korvalix)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.txt
        COMPONENT korvalix)
set(CPACK_GENERATOR TGZ)
# A program stripped as it was built is not stripped again (cmake/macos.cmake says why).
if(KORVALIX_STRIP_WHEN_LINKED)
  set(CPACK_STRIP_FILES OFF)
endif()
set(CPACK_KORVALIX_MANUAL_PAGE ${CMAKE_INSTALL_MANDIR}/man1/korvalix.1)
set(CPACK_KORVALIX_LICENCE ${CMAKE_INSTALL_DOCDIR}/LICENSE.txt)

# Debian's packages are Linux's alone.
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
