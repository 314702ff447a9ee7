#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer and SDL2_ttf (with FreeType) for 64-bit
# Windows from Debian's own source packages, with Debian's mingw-w64.
#
# Usage: scripts/build-windows-deps.sh
# Prints the install prefix (bin/*.dll, lib/cmake/, include/, share/licenses/)
# as the last line of standard output; everything else goes to standard error.
#
# What it built is kept in ${SEAHAUL_WIN_DEPS:-~/.cache/seahaul-win-deps}/<key>/
# where the key covers the source package versions, the compiler version,
# this script and scripts/deps.sh, so a run with nothing changed returns at
# once.
#
# Only what the game uses is built in (see scripts/deps.sh); FreeType is
# static inside SDL2_ttf.dll.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE_DIR=$PWD

DEPS_NAME=build-windows-deps
SOURCE_PACKAGES=(freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)
HOST_PACKAGES=(
  cmake ninja-build dpkg-dev xz-utils
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
)
CACHE_ROOT=${SEAHAUL_WIN_DEPS:-${HOME:-/root}/.cache/seahaul-win-deps}
source scripts/deps.sh

# Installs the compiler first, so its version can go into the key.
install_missing gcc-mingw-w64-x86-64-posix
version=$(x86_64-w64-mingw32-gcc-posix -dumpfullversion)
deps_begin "$version"
DEPS_CMAKE=(cmake)
DEPS_CMAKE_ARGS=(
  -DCMAKE_TOOLCHAIN_FILE="$SOURCE_DIR/cmake/mingw-w64-x86_64.cmake"
  -DSEAHAUL_WIN_DEPS_PREFIX="$PREFIX"
)

ft=$(srcdir freetype)
# Static, so that SDL2_ttf.dll holds it and there is one DLL fewer to ship.
deps_build freetype "$ft" "${FREETYPE_ARGS[@]}"
licence freetype "$ft/LICENSE.TXT" "$ft/docs/FTL.TXT"

sdl=$(srcdir libsdl2)
deps_build SDL2 "$sdl" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_INSTALL_DOCS=ON
licence SDL2 "$sdl/LICENSE.txt"

deps_build_sdl_companions

# Symbols are of no use to a player and make up a third of the DLLs.
x86_64-w64-mingw32-strip --strip-unneeded "$PREFIX"/bin/*.dll
deps_finish
