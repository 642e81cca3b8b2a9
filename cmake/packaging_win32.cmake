# The Windows package: a .zip holding korvalix.exe with a plain-text read-me and the licence
# beside it.
include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)

install(TARGETS korvalix RUNTIME DESTINATION . COMPONENT korvalix)
# Windows editors expect CR LF; the sources stay LF in the repository.
configure_file(packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
        DESTINATION . COMPONENT korvalix)
set(CPACK_GENERATOR ZIP)

include(CPack)
