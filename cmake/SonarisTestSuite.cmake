# sonaris_add_test_suite(<name>
#     SOURCES <file>...
#     [LIBS <library>...]
#     [DEFINITIONS <definition>...]
#     [DEPENDS <target>...]
#     [ENVIRONMENT <VAR=value>]
#     [DISCOVERY_TIMEOUT <seconds>]
#     [PROPERTIES <property> <value>...])
#
# One GoogleTest program and its tests in CTest, one call per suite:
#   - the program <name> from SOURCES, seeing the source tree from its top
#     (#include "wave/WaveFile.h", "tests/support/WaveBuilder.h"), linked
#     with LIBS, GoogleTest, GoogleMock and gtest_main, and compiled with the
#     tests' warnings and DEFINITIONS;
#   - DEPENDS: targets built before it (programs it starts, libraries it loads);
#   - every TEST is a CTest test of its own (in a cross build run through
#     CMAKE_CROSSCOMPILING_EMULATOR, and listed only when ctest runs), labelled with the name of the
#     folder the suite lives in, run with ENVIRONMENT, and given any further
#     test PROPERTIES (TIMEOUT, FIXTURES_REQUIRED, ...). Values that are lists
#     do not survive the test discovery of this CMake version, hence one
#     label and one environment variable. Parameterised cases are named by
#     the suite's name generator alone, without GoogleTest's dump of the
#     parameter's bytes.
function(sonaris_add_test_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG ""
    "DISCOVERY_TIMEOUT;ENVIRONMENT" "SOURCES;LIBS;DEFINITIONS;DEPENDS;PROPERTIES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "sonaris_add_test_suite(${name}): no SOURCES")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "sonaris_add_test_suite(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()

  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main sonaris_test_warnings)
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()

  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(properties LABELS ${folder})
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  list(APPEND properties ${ARG_PROPERTIES})
  set(discovery)
  if(ARG_DISCOVERY_TIMEOUT)
    set(discovery DISCOVERY_TIMEOUT ${ARG_DISCOVERY_TIMEOUT})
  endif()
  # A cross-built program cannot run while it is built: its tests are listed
  # when ctest runs, through the emulator, whose first start may be slow.
  if(CMAKE_CROSSCOMPILING)
    list(APPEND discovery DISCOVERY_MODE PRE_TEST)
    if(NOT ARG_DISCOVERY_TIMEOUT)
      list(APPEND discovery DISCOVERY_TIMEOUT 120)
    endif()
  endif()
  gtest_discover_tests(${name} NO_PRETTY_VALUES ${discovery} PROPERTIES ${properties})
endfunction()
