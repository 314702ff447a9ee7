#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer and SDL2_ttf (with FreeType), and zlib,
# for WebAssembly from Debian's own source packages, with Debian's emscripten.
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
# zlib as the release has it: its security update mends minizip
# (CVE-2023-45853), which is not built here, and is missing from some
# mirrors' pools.
SOURCE_PACKAGES=(freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf
  "zlib/$(. /etc/os-release && echo "$VERSION_CODENAME")")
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
# Every byte is downloaded before the game starts. FreeType keeps only what
# the game's one TrueType font needs: the TrueType driver and its tables, the
# auto-hinter it may prefer, and the smooth and the monochrome renderers
# (SDL_ttf draws both). Text is drawn once and kept, so it is built small.
cat >"$ft/include/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
# Nor does it open a gzipped font: FreeType's gzip reader, with a copy of
# zlib of its own whose names clash with the real one's, is left out.
sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* & */|' "$ft/include/freetype/config/ftoption.h"
deps_build freetype "$ft" "${FREETYPE_ARGS[@]}" -DCMAKE_C_FLAGS_RELEASE="-Os -DNDEBUG"
licence freetype "$ft/LICENSE.TXT" "$ft/docs/FTL.TXT"

sdl=$(srcdir libsdl2)
# SDL2's configure asks emcc some 150 questions, a compile and a link each,
# minutes on a fresh machine. The answers for one emscripten and one SDL2
# are kept in scripts/web-deps-sdl2-checks.cmake (its head says how it was
# made) and handed to CMake when both are the ones here; any other version
# is asked again.
checks=$PWD/scripts/web-deps-sdl2-checks.cmake
known_checks=()
sdl_dsc=$(grep -o 'libsdl2_[^[:space:]]*\.dsc' <<<"$key_text" || true)
if grep -qxF "# emscripten $version" "$checks" && grep -qxF "# $sdl_dsc" "$checks"; then
  known_checks=(-C "$checks")
fi
# No threads: a page would need cross-origin isolation headers for them, and
# the game and its sound run fine on the browser's one.
# Nor what a page never uses: YUV video, run-length coded surfaces, 16-bit
# colour tables, haptics, sensors, power, locale and URL opening, and the C
# library's character set converter, whose East Asian tables alone are
# 160 kB (SDL's own knows the Unicode forms, all the game has).
deps_build SDL2 "$sdl" "${known_checks[@]}" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_INSTALL_DOCS=ON \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF \
  -DCMAKE_C_FLAGS="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_N_RGB565=0" \
  -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
  -DSDL_SYSTEM_ICONV=OFF
licence SDL2 "$sdl/LICENSE.txt"

# The game reads and makes share links with zlib on the page as on the
# desktop (replay/link_reader.h). Debian's source leaves out the files its
# CMake build needs for a shared library, so it is built as Debian builds it,
# with its own configure, static only.
zl=$(srcdir zlib)
say zlib
(cd "$zl" && CFLAGS="-Os -DNDEBUG" emconfigure ./configure --static --prefix="$PREFIX" &&
  emmake make -j "$JOBS" libz.a && emmake make install) >"$WORK/zlib-build.log" 2>&1 ||
  { tail -n 60 "$WORK/zlib-build.log" >&2; exit 1; }
licence zlib "$zl/LICENSE"

# SDL2_ttf finds this FreeType through the prefix.
DEPS_CMAKE_ARGS+=(-DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX")

deps_build_sdl_companions
deps_finish
