# shellcheck shell=bash
# What scripts/build-windows-deps.sh and scripts/build-web-deps.sh share:
# fetching SDL2 and friends from Debian's source packages, a cache keyed by
# their versions, the compiler and these scripts, and one CMake build per
# library. Sourced, not run.
#
# The sourcing script sets, before calling deps_begin:
#   DEPS_NAME        a word for messages ("build-web-deps")
#   SOURCE_PACKAGES  Debian source packages to fetch
#   HOST_PACKAGES    Debian packages the build needs on this machine
#   CACHE_ROOT       where the prefixes are kept
#   DEPS_CMAKE       the configure command, e.g. (cmake) or (emcmake cmake)
#   DEPS_CMAKE_ARGS  arguments every configure gets (a toolchain file...)

JOBS=$(nproc 2>/dev/null || echo 2)

say() { echo "$DEPS_NAME: $*" >&2; }
# shellcheck source=apt.sh
source "$(dirname "${BASH_SOURCE[0]}")/apt.sh"

# apt-get source needs the deb-src twin of the Debian entries. In deb822 files
# that is one more word on the Types: line; in one-line lists, a copied line.
enable_deb_src() {
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    # Debian's own archives only: another vendor may publish no sources.
    grep -Eq '^URIs:.*debian\.org|debian-archive-keyring' "$f" || continue
    if grep -Eq '^Types:.*\bdeb\b' "$f" && ! grep -Eq '^Types:.*deb-src' "$f"; then
      as_root sed -i -E 's/^(Types:.*\bdeb\b.*)$/\1 deb-src/' "$f"
      changed=1
    fi
  done
  if [[ -f /etc/apt/sources.list ]] &&
     grep -Eq '^deb [^#]*debian\.org' /etc/apt/sources.list &&
     ! grep -Eq '^deb-src ' /etc/apt/sources.list; then
    grep -E '^deb [^#]*debian\.org' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      as_root tee -a /etc/apt/sources.list >/dev/null
    changed=1
  fi
  return $((1 - changed))
}

# The .dsc file names apt would fetch, e.g. libsdl2_2.26.5+dfsg-1.dsc.
source_descriptions() {
  local p
  for p in "${SOURCE_PACKAGES[@]}"; do
    apt-get source --print-uris -qq "$p" 2>/dev/null |
      awk '{ print $2 }' | grep '\.dsc$' || return 1
  done
}

# Installs the host packages, finds the source versions and sets PREFIX and
# key_text. When that prefix is complete already, prints it and ends the
# script; otherwise fetches and unpacks the sources into WORK. Holds the
# cache's lock from here to the end of the script. $1 names the compiler and
# its version, for the key.
deps_begin() {
  local compiler=$1 dscs key recipe
  install_missing "${HOST_PACKAGES[@]}"
  if enable_deb_src; then
    say "enabled deb-src entries"
    apt_get update -qq >&2
  fi
  if ! dscs=$(source_descriptions) || [[ $(wc -l <<<"$dscs") -ne ${#SOURCE_PACKAGES[@]} ]]; then
    apt_get update -qq >&2
    dscs=$(source_descriptions) || { say "apt-get source finds no sources"; exit 1; }
  fi

  # The recipe is the scripts themselves: any change to how the libraries
  # are built leaves the old ones behind.
  local here
  here=$(dirname "${BASH_SOURCE[0]}")
  recipe=$(cat "$here/deps.sh" "$here/$(basename "$0")" | sha256sum | cut -c1-16)
  key_text=$(printf 'recipe %s\ncompiler %s\n%s\n' "$recipe" "$compiler" "$dscs")
  key=$(sha256sum <<<"$key_text" | cut -c1-16)
  PREFIX=$CACHE_ROOT/$key

  mkdir -p "$CACHE_ROOT"
  exec 9>"$CACHE_ROOT/.lock"
  flock 9
  if [[ -f $PREFIX/.complete ]]; then
    say "cached: $PREFIX"
    echo "$PREFIX"
    exit 0
  fi

  say "building into $PREFIX:"
  sed 's/^/  /' <<<"$key_text" >&2
  DEPS_STARTED=$(date +%s)
  WORK=$CACHE_ROOT/work-$key
  rm -rf "$WORK" "$PREFIX"
  mkdir -p "$WORK/src" "$PREFIX"
  (cd "$WORK/src" && apt-get -o APT::Sandbox::User=root source -qq "${SOURCE_PACKAGES[@]}" >&2)
}

srcdir() { # the unpacked tree of a source package
  find "$WORK/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1
}

deps_build() { # name source-dir cmake-args...
  local name=$1 src=$2
  shift 2
  say "$name"
  "${DEPS_CMAKE[@]}" -S "$src" -B "$WORK/build-$name" -G Ninja \
    "${DEPS_CMAKE_ARGS[@]}" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -Wno-dev "$@" >"$WORK/$name-configure.log" 2>&1 ||
    { cat "$WORK/$name-configure.log" >&2; return 1; }
  cmake --build "$WORK/build-$name" -j "$JOBS" >"$WORK/$name-build.log" 2>&1 ||
    { tail -n 60 "$WORK/$name-build.log" >&2; return 1; }
  cmake --install "$WORK/build-$name" >"$WORK/$name-install.log" 2>&1 ||
    { cat "$WORK/$name-install.log" >&2; return 1; }
}

licence() { # name files...
  local name=$1
  shift
  mkdir -p "$PREFIX/share/licenses/$name"
  cp "$@" "$PREFIX/share/licenses/$name/"
}

# SDL2_image's installed package file asks for libpng whenever PNG is on,
# though the stb backend never uses it.
drop_libpng_wish() {
  sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    "$PREFIX/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
}

# SDL2_image, SDL2_mixer and SDL2_ttf, alike for every target, once SDL2 and
# FreeType are in the prefix.
deps_build_sdl_companions() {
  local src
  src=$(srcdir libsdl2-image)
  deps_build SDL2_image "$src" "${SDL2_IMAGE_ARGS[@]}"
  drop_libpng_wish
  licence SDL2_image "$src/LICENSE.txt"
  src=$(srcdir libsdl2-mixer)
  deps_build SDL2_mixer "$src" "${SDL2_MIXER_ARGS[@]}"
  licence SDL2_mixer "$src/LICENSE.txt"
  src=$(srcdir libsdl2-ttf)
  deps_build SDL2_ttf "$src" "${SDL2_TTF_ARGS[@]}"
  licence SDL2_ttf "$src/LICENSE.txt"
}

# Marks the prefix complete, drops the sources and prints the prefix.
deps_finish() {
  printf '%s\n' "$key_text" >"$PREFIX/versions.txt"
  touch "$PREFIX/.complete"
  rm -rf "$WORK"
  say "built in $(($(date +%s) - DEPS_STARTED)) s"
  echo "$PREFIX"
}

# Only what the game uses is built in: PNG through SDL2_image's stb_image, Ogg
# Vorbis through SDL2_mixer's stb_vorbis, TrueType through a static FreeType
# inside SDL2_ttf. No libpng, libvorbis, zlib or HarfBuzz.
# shellcheck disable=SC2034 # used by the sourcing scripts
FREETYPE_ARGS=(
  -DBUILD_SHARED_LIBS=OFF
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
)
SDL2_IMAGE_ARGS=(
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF
  -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
)
SDL2_MIXER_ARGS=(
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
)
SDL2_TTF_ARGS=(
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
)
