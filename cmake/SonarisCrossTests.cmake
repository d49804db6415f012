# The test suite of a cross build for Windows, run on the build machine under
# wine:
#
#   - GoogleTest and GoogleMock compiled from their sources by the cross
#     compiler (SONARIS_GOOGLETEST_SOURCE, by default the sources of Debian's
#     googletest package);
#   - CMAKE_CROSSCOMPILING_EMULATOR: wine-run in the build folder, which runs a
#     Windows program with wine64 in the build folder's own wine prefix
#     (<build>/wine), without wine's debugging messages and without a display.
#     ctest runs every test through it; the suites are asked for their tests
#     when ctest runs, as the build cannot run them (SonarisTestSuite.cmake).
#
# scripts/windows-test.sh prepares the prefix, keeps one wine server running
# for all tests and runs ctest.

set(SONARIS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for a cross build's tests")
if(NOT EXISTS ${SONARIS_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are missing in ${SONARIS_GOOGLETEST_SOURCE} (Debian: googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# It names its libraries GTest::gtest, GTest::gmock, GTest::gtest_main.
add_subdirectory(${SONARIS_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

find_program(SONARIS_WINE NAMES wine64 wine PATHS /usr/lib/wine DOC "wine, which runs the Windows tests")
if(SONARIS_WINE)
  set(SONARIS_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
else()
  message(WARNING "wine64 is missing: the Windows tests are built but cannot run here")
endif()
