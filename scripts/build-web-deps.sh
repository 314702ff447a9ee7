#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer and SDL2_ttf (with FreeType) for
# WebAssembly from Debian's own source packages, with Debian's emscripten.
# (Emscripten's own "ports" would download their sources; these come from
# the Debian archive like everything else.)
#
# Usage: scripts/build-web-deps.sh
# Prints the install prefix (lib/*.a, lib/cmake/, include/, share/licenses/)
# as the last line of standard output; everything else goes to standard error.
#
# What it built is kept in ${SEAHAUL_WEB_DEPS:-~/.cache/seahaul-web-deps}/<key>/
# where the key covers the source package versions, the emscripten version,
# this script and scripts/deps.sh, so a run with nothing changed returns at
# once.
#
# Static libraries only: a WebAssembly program is linked in one piece.
set -euo pipefail
cd "$(dirname "$0")/.."

DEPS_NAME=build-web-deps
SOURCE_PACKAGES=(freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)
HOST_PACKAGES=(cmake ninja-build dpkg-dev xz-utils emscripten)
CACHE_ROOT=${SEAHAUL_WEB_DEPS:-${HOME:-/root}/.cache/seahaul-web-deps}
source scripts/deps.sh
source scripts/emscripten-env.sh

install_missing emscripten
version=$(emcc -dumpversion)
deps_begin "emscripten $version"
DEPS_CMAKE=(emcmake cmake)
DEPS_CMAKE_ARGS=(-DBUILD_SHARED_LIBS=OFF)

ft=$(srcdir freetype)
deps_build freetype "$ft" "${FREETYPE_ARGS[@]}"
licence freetype "$ft/LICENSE.TXT" "$ft/docs/FTL.TXT"

sdl=$(srcdir libsdl2)
# No threads: a page would need cross-origin isolation headers for them, and
# the game and its sound run fine on the browser's one.
deps_build SDL2 "$sdl" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_INSTALL_DOCS=ON \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
licence SDL2 "$sdl/LICENSE.txt"

# SDL2_ttf finds this FreeType through the prefix.
DEPS_CMAKE_ARGS+=(-DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX")

deps_build_sdl_companions
deps_finish
