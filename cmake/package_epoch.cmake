# Read by CPack for each package before it installs anything into the staging folder: from here
# on CPack and the tools it runs take every time they write from SOURCE_DATE_EPOCH (strip, for
# one, stamps a Windows program with the time). Where the caller set none, it is the epoch that
# packaging.cmake took from the commit at configure time.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KORVALIX_SOURCE_DATE_EPOCH}")
endif()
