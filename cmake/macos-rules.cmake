# Read by CMake after its Darwin platform's rules (cmake/macos.cmake names it): its compiler
# check asks for the compiler's verbose output alone, not the linker's (-Wl,-v), which Zig's
# linker refuses.
foreach(lang IN ITEMS C CXX)
  set(CMAKE_${lang}_VERBOSE_FLAG "-v")
endforeach()
