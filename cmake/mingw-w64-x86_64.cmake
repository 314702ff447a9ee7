# Cross-compiles for 64-bit Windows with Debian's mingw-w64.
#
#   cmake -S . -B build-win -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DSEAHAUL_WIN_DEPS_PREFIX=<what scripts/build-windows-deps.sh printed>
#
# The posix flavour of the compiler: the win32 one has no std::thread or
# std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_seahaul_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_seahaul_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_seahaul_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_seahaul_triple}-windres)
set(CMAKE_AR ${_seahaul_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_seahaul_triple}-ranlib CACHE FILEPATH "")

# Where the Windows builds of SDL2 and friends were installed. Try-compiles
# run in projects of their own and learn it only from the environment.
if(NOT SEAHAUL_WIN_DEPS_PREFIX AND DEFINED ENV{SEAHAUL_WIN_DEPS_PREFIX})
  set(SEAHAUL_WIN_DEPS_PREFIX $ENV{SEAHAUL_WIN_DEPS_PREFIX})
endif()
if(SEAHAUL_WIN_DEPS_PREFIX)
  set(ENV{SEAHAUL_WIN_DEPS_PREFIX} ${SEAHAUL_WIN_DEPS_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_seahaul_triple} ${SEAHAUL_WIN_DEPS_PREFIX})
set(CMAKE_PREFIX_PATH ${SEAHAUL_WIN_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs carry libgcc, libstdc++ and winpthread inside them, so a player
# needs no compiler DLLs; the SDL DLLs are C and take libgcc in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc")

