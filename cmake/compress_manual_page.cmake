# Run by CPack on its staging folder before each package is made: the Debian package carries its
# manual page compressed (gzip -9n, as Debian's policy asks); the archives keep it plain.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(page "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_KORVALIX_MANUAL_PAGE}")
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "no manual page at ${page}")
endif()
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip of ${page} failed")
endif()
