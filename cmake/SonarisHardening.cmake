# The hardening Debian builds its programs with: checked variants of the
# string and memory functions where the compiler can see the sizes
# (_FORTIFY_SOURCE=2, which needs optimisation) and a read-only relocation
# table bound at start-up (-z relro -z now), so that the Debian package has
# what lintian looks for. None of it changes what the code computes.
#
# Left out where it does not belong: Windows (the MinGW linker has neither
# option), and builds with a sanitizer, which checks the same calls itself
# and whose reports would point into the checked variants instead.
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR CMAKE_CXX_FLAGS MATCHES "sanitize")
  return()
endif()
# A compiler that sets its own level is told this one, without a warning of
# a second definition.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(LINKER:-z,relro LINKER:-z,now)
