# Writes FILE.sha256 beside FILE: its SHA-256 and its name, as sha256sum -c reads them.
#   cmake -DFILE=korvalix.html -P checksum_file.cmake
cmake_minimum_required(VERSION 3.25)
file(SHA256 "${FILE}" hash)
get_filename_component(name "${FILE}" NAME)
file(WRITE "${FILE}.sha256" "${hash}  ${name}\n")
