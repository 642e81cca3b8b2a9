# Run by CPack after it has made each package, before it copies the package out and writes its
# checksum: the package is made again in one canonical form, so that two builds of one commit
# give the same bytes on any machine, for any user, in any time zone. What CPack makes alone
# depends on more than the sources: its archives list their entries in the order the file
# system hands them out and carry the builder's user and group (a .zip the local time too), and
# its Debian control file counts the size the file system gives each folder and lists the
# checksums in the file system's order.
#
# Canonical here: entries in name order, owned by root, every time SOURCE_DATE_EPOCH, modes as
# installed; gzip without name or time.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")  # package_epoch.cmake has set it
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
list(GET CPACK_PACKAGE_FILES 0 package)
get_filename_component(top "${stage}" NAME)
get_filename_component(parent "${stage}" DIRECTORY)

function(need tool)
  find_program(KORVALIX_${tool} ${tool})
  if(NOT KORVALIX_${tool})
    message(FATAL_ERROR "${tool} is needed to make ${package} reproducible")
  endif()
endfunction()

function(run)
  cmake_parse_arguments(RUN "" "IN;TO" "" ${ARGN})
  set(output)
  if(RUN_TO)
    set(output OUTPUT_FILE "${RUN_TO}")
  endif()
  execute_process(${RUN_UNPARSED_ARGUMENTS} WORKING_DIRECTORY "${RUN_IN}" ${output}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "making ${package} again failed: ${RUN_UNPARSED_ARGUMENTS}")
  endif()
endfunction()

# Every entry under the staging folder, in name order, relative to it. The Debian generator
# keeps its own files (control, md5sums, the archives) beside the package's tree, which starts
# at the install prefix's first folder.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
if(CPACK_GENERATOR STREQUAL "DEB")
  string(REGEX REPLACE "^/([^/]+).*$" "\\1" tree "${CPACK_PACKAGING_INSTALL_PREFIX}")
  list(FILTER entries INCLUDE REGEX "^${tree}(/|$)")
endif()
list(SORT entries)

set(tarOptions --create --format=gnu --no-recursion --owner=root:0 --group=root:0
    --mtime=@${epoch})

if(CPACK_GENERATOR STREQUAL "TGZ")
  need(tar)
  need(gzip)
  set(listed "${top}\n")
  foreach(entry IN LISTS entries)
    string(APPEND listed "${top}/${entry}\n")
  endforeach()
  file(WRITE "${parent}/entries" "${listed}")
  run(COMMAND tar ${tarOptions} --files-from=entries --file=- COMMAND gzip -9n
      IN "${parent}" TO "${package}")

elseif(CPACK_GENERATOR STREQUAL "ZIP")
  need(zip)
  need(touch)
  # zip takes each file's time as local time, and writes the folders' entries and the unix
  # owner only when asked.
  set(files)
  foreach(entry IN LISTS entries)
    if(NOT IS_DIRECTORY "${stage}/${entry}")
      list(APPEND files "${top}/${entry}")
    endif()
  endforeach()
  run(COMMAND touch -h -d @${epoch} ${files} IN "${parent}")
  file(REMOVE "${package}")
  run(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 zip -X -D -9 -q "${package}" ${files}
      IN "${parent}")

elseif(CPACK_GENERATOR STREQUAL "DEB")
  need(ar)
  need(tar)
  need(gzip)
  # The data stay as CPack made them (in name order, owned by root, times from the epoch); the
  # control file gets the size as dpkg counts it (each file rounded up to a KiB, one KiB for
  # anything else), and the checksums their files' order.
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/normalise")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/control")
  run(COMMAND ar x "${package}" IN "${work}")
  run(COMMAND tar -xzf ../control.tar.gz IN "${work}/control")

  set(kibibytes 0)
  set(sums "")
  foreach(entry IN LISTS entries)
    set(path "${stage}/${entry}")
    if(IS_SYMLINK "${path}" OR IS_DIRECTORY "${path}")
      math(EXPR kibibytes "${kibibytes} + 1")
    else()
      file(SIZE "${path}" bytes)
      math(EXPR kibibytes "${kibibytes} + (${bytes} + 1023) / 1024")
      file(MD5 "${path}" sum)
      string(APPEND sums "${sum}  ${entry}\n")
    endif()
  endforeach()
  file(READ "${work}/control/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kibibytes}\n" control
         "${control}")
  file(WRITE "${work}/control/control" "${control}")
  file(WRITE "${work}/control/md5sums" "${sums}")

  run(COMMAND tar ${tarOptions} --mode=0644 --file=- ./control ./md5sums COMMAND gzip -9n
      IN "${work}/control" TO "${work}/control.tar.gz")
  file(GLOB data RELATIVE "${work}" "${work}/data.tar*")
  file(REMOVE "${package}")
  # D: no times, owners or modes of the builder in the ar headers.
  run(COMMAND ar rcD "${package}" debian-binary control.tar.gz ${data} IN "${work}")
endif()
