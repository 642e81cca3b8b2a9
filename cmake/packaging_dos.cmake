# The DOS package, korvalix-VERSION-dos.zip: KORVALIX.COM, README.TXT and LICENSE.TXT at its
# top, with no folder around them, so that every name is one that DOS can hold (8.3), and the
# texts with CR LF line ends.
include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)

install(FILES ${CMAKE_BINARY_DIR}/KORVALIX.COM DESTINATION . COMPONENT korvalix)
configure_file(packaging/dos/README.TXT.in README.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.TXT ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.TXT
        DESTINATION . COMPONENT korvalix)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-dos")
# A flat binary has nothing that strip knows.
set(CPACK_STRIP_FILES OFF)

include(CPack)
