# Cross build for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64). Used by scripts/windows-build.sh:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SONARIS_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX thread model: its C++ library has the whole of <thread> and <mutex>.
set(CMAKE_C_COMPILER ${SONARIS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SONARIS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SONARIS_MINGW_PREFIX}-windres)

# Headers and libraries come from the mingw-w64 tree only, programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SONARIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not hand out the build machine's Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${SONARIS_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs and DLLs carry their C and C++ runtime and the thread library
# inside, so that they run without mingw's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
