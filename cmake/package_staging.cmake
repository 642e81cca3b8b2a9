# Run by CPack on each package's staging folder before the package is made.
#
# Every package: its folders get one mode, whatever the umask. (Their times come from
# SOURCE_DATE_EPOCH, which package_epoch.cmake has set.)
#
# The Debian package also gets what Debian's policy asks for: the manual page compressed
# (gzip -9n, no name or time inside), the copyright file in Debian's format and the changelog in
# /usr/share/doc/korvalix instead of LICENSE.txt, and the override that states why the program
# is linked statically. The archives keep the page plain and LICENSE.txt as it is.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(CPACK_GENERATOR STREQUAL "DEB")
  string(APPEND root "${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()

function(gzip_in_place file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of ${file} failed")
  endif()
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(page "${root}/${CPACK_KORVALIX_MANUAL_PAGE}")
  set(licence "${root}/${CPACK_KORVALIX_LICENCE}")
  foreach(file "${page}" "${licence}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "no ${file} in the staging folder")
    endif()
  endforeach()
  gzip_in_place("${page}")

  get_filename_component(doc "${licence}" DIRECTORY)
  file(REMOVE "${licence}")
  set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(COPY "${CPACK_KORVALIX_DEB_FILES}/copyright" "${CPACK_KORVALIX_DEB_FILES}/changelog"
       DESTINATION "${doc}" FILE_PERMISSIONS ${readable})
  gzip_in_place("${doc}/changelog")
  file(COPY "${CPACK_KORVALIX_DEB_FILES}/lintian-overrides"
       DESTINATION "${root}/share/lintian/overrides" FILE_PERMISSIONS ${readable})
  file(RENAME "${root}/share/lintian/overrides/lintian-overrides"
       "${root}/share/lintian/overrides/korvalix")
endif()

file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(folder IN ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
