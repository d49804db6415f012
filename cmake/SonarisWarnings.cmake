# The compiler warnings of the project, as two interface targets:
#
#   sonaris_warnings       the strict set for the libraries, the programs, the
#                          coder and text libraries, the fuzz targets and the
#                          benchmarks (sonaris_link_warnings() below links it
#                          into every target of those folders);
#   sonaris_test_warnings  a milder set for the tests, whose assertion macros
#                          would drown the strict set in reports about
#                          GoogleTest's own code.
#
# SONARIS_WERROR turns every warning of both sets into an error. CI builds
# with it on: SONARIS_WERROR=ON in the environment of a configure run sets the
# option (.ci/run does so for ./sonaris.sh test), as -DSONARIS_WERROR=ON does.

if(DEFINED ENV{SONARIS_WERROR})
  set(SONARIS_WERROR "$ENV{SONARIS_WERROR}" CACHE BOOL "Treat compiler warnings as errors" FORCE)
endif()
option(SONARIS_WERROR "Treat compiler warnings as errors" OFF)

add_library(sonaris_warnings INTERFACE)
target_compile_options(sonaris_warnings INTERFACE
  -Wall
  -Wextra
  -Wpedantic
  -Wshadow
  -Wconversion
  -Wsign-conversion
  -Wold-style-cast
  -Wnon-virtual-dtor
  -Woverloaded-virtual
  -Wcast-qual
  -Wcast-align
  -Wformat=2
  -Wnull-dereference
  -Wimplicit-fallthrough
  -Wundef
  -Wmissing-declarations
  # Checks only GCC knows.
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond>
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-branches>
  $<$<CXX_COMPILER_ID:GNU>:-Wlogical-op>
)

add_library(sonaris_test_warnings INTERFACE)
target_compile_options(sonaris_test_warnings INTERFACE
  -Wall
  -Wextra
  -Wshadow
  -Wnon-virtual-dtor
  -Woverloaded-virtual
)

if(SONARIS_WERROR)
  target_compile_options(sonaris_warnings INTERFACE -Werror)
  target_compile_options(sonaris_test_warnings INTERFACE -Werror)
endif()

# Links sonaris_warnings into every compiled target defined in `directory`
# and the folders below it, so that a target added there later gets the
# strict set without a line of its own.
function(sonaris_link_warnings directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE sonaris_warnings)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    sonaris_link_warnings(${subdirectory})
  endforeach()
endfunction()
