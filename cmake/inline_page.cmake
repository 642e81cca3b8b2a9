# Makes the page one self-contained file: the template's @SCRIPT name@ lines become the page's
# scripts from beside the template, and @PROGRAM@ the program's script.
#   cmake -DTEMPLATE=korvalix_web.html.in -DPROGRAM=korvalix.js -DOUTPUT=korvalix.html -P inline_page.cmake
cmake_minimum_required(VERSION 3.25)

get_filename_component(sources "${TEMPLATE}" DIRECTORY)
file(READ "${TEMPLATE}" page)

# A script's text may not close the element that holds it ("</script" stands only in strings
# and patterns, where "<\/script" means the same), nor open an HTML comment there.
function(read_script path result)
  file(READ "${path}" script)
  string(FIND "${script}" "<!--" comment)
  if(NOT comment EQUAL -1)
    message(FATAL_ERROR "${path} holds \"<!--\", which a page's script may not")
  endif()
  string(REPLACE "</script" "<\\/script" script "${script}")
  set(${result} "${script}" PARENT_SCOPE)
endfunction()

string(REGEX MATCHALL "@SCRIPT [a-z_]+\\.js@" includes "${page}")
foreach(include IN LISTS includes)
  string(REGEX REPLACE "@SCRIPT ([a-z_]+\\.js)@" "\\1" name "${include}")
  read_script("${sources}/${name}" script)
  string(REPLACE "${include}" "${script}" page "${page}")
endforeach()
read_script("${PROGRAM}" program)
string(REPLACE "@PROGRAM@" "${program}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
