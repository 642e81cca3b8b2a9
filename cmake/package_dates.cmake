# The dates the packages carry: the time their files bear, and the date of the Debian
# changelog's entry. Both come from the sources alone, so that two builds of one commit make
# the same bytes.

# Seconds from 1970-01-01 to the midnight (UTC) that begins a YYYY-MM-DD date.
function(korvalix_date_epoch date out)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "'${date}' is no YYYY-MM-DD date")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  # Days counted in years that start on 1 March, so that the leap day comes last.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yearOfEra "${year} - ${era} * 400")
  math(EXPR dayOfYear "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR dayOfEra "${yearOfEra} * 365 + ${yearOfEra} / 4 - ${yearOfEra} / 100 + ${dayOfYear}")
  math(EXPR days "${era} * 146097 + ${dayOfEra} - 719468")
  math(EXPR seconds "${days} * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# The date and time of an epoch as a Debian changelog writes it: "Tue, 22 Dec 2026 00:00:00 +0000".
function(korvalix_changelog_date epoch out)
  set(callers "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${callers}")
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

# The time that every file in a package bears: SOURCE_DATE_EPOCH where the caller sets it, else
# the time of the commit the sources come from, else (sources outside git) the release date.
function(korvalix_package_epoch out)
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND commitTime MATCHES "^[0-9]+$")
      set(${out} ${commitTime} PARENT_SCOPE)
      return()
    endif()
  endif()
  korvalix_date_epoch("${KORVALIX_RELEASE_DATE}" releaseTime)
  set(${out} ${releaseTime} PARENT_SCOPE)
endfunction()
