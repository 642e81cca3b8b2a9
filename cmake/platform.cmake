# Which platform is built: posix, win32, dos or web, said once for the whole build. Each
# toolchain file in cmake/ names its platform (the ARM ones are posix); a build for this machine,
# with no toolchain file, is posix. Nothing else in the build asks which platform it is: what
# differs comes from cmake/platform_PLATFORM.cmake, which sets
#
#   KORVALIX_HOST_SOURCES      the host under the rules (in src/)
#   KORVALIX_HOST_LIBRARIES    what the host links besides the rules
#   KORVALIX_PROGRAM_SOURCE    the composition root (in src/)
#   KORVALIX_RUN_ERROR_SOURCE  how a RunError travels from its raise to its trap (in src/)
#   korvalix_platform_program(target)
#                              what the program needs beyond its sources and the host
#   KORVALIX_TEST_FOLDER       the folder of the program's tests
#   KORVALIX_FAKES             whether the fake hosts build here (they need a hosted C++ library)
#
# and, for the tests in tests/ (a platform whose programs run on this machine, or under an
# emulator):
#
#   KORVALIX_TEMPORARY_FOLDER  the tests' temporary folder (in tests/)
#   KORVALIX_HOST_TESTS        the host's own tests (in tests/)
#   KORVALIX_E2E_HOST_TESTS    the end-to-end tests that need this platform (in tests/)
#   KORVALIX_FAKE_SOURCES      fakes of this platform's own interfaces (in tests/fakes/)
#   KORVALIX_TEST_LAUNCHER     where set, the command that runs each test program whole, as one
#                              CTest test that also bears the labels KORVALIX_TEST_LABELS
#   KORVALIX_PROGRAM_EMULATOR  where set, what the end-to-end tests run the program under
#   korvalix_platform_tests()  the platform's own tests: in a real terminal, and what only its
#                              machine can set up
#
# It may also add to korvalix_options what every target of the platform is compiled with. Its
# files and packages are in cmake/packaging_PLATFORM.cmake.
if(NOT KORVALIX_PLATFORM)
  set(KORVALIX_PLATFORM posix)
endif()
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/platform_${KORVALIX_PLATFORM}.cmake)
  message(FATAL_ERROR "No platform '${KORVALIX_PLATFORM}' (cmake/platform_*.cmake lists them)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/platform_${KORVALIX_PLATFORM}.cmake)
