#!/usr/bin/env bash
# Makes the releases of seahaul into out/:
#
#   scripts/release.sh              both
#   scripts/release.sh --windows    out/seahaul-windows-x64.zip
#   scripts/release.sh --deb        out/seahaul_<version>_<arch>.deb
#
# The Windows one is cross-built with mingw-w64 against SDL2 built from
# Debian's sources (scripts/build-windows-deps.sh, cached after the first
# time). Installs the Debian packages it needs (as root, or with sudo).
# Build folders: build-win/ and build-pkg/; SEAHAUL_RELEASE_OUT moves out/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${SEAHAUL_RELEASE_OUT:-$ROOT/out}

usage() { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; }
windows=0
deb=0
for arg in "$@"; do
  case $arg in
    --windows) windows=1 ;;
    --deb) deb=1 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
if ((!windows && !deb)); then
  windows=1
  deb=1
fi

say() { echo "release: $*" >&2; }
source "$ROOT/scripts/apt.sh"

# Configures once, then builds what changed.
configure_and_build() { # build-dir cmake-args...
  local dir=$1
  shift
  mkdir -p "$dir"
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSEAHAUL_TESTS=OFF -DSEAHAUL_BENCHMARKS=OFF "$@" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; return 1; }
  cmake --build "$dir" >&2
}

mkdir -p "$OUT"
install_missing build-essential cmake ninja-build pkg-config zip dpkg-dev \
  python3 python3-pil python3-numpy

if ((windows)); then
  started=$SECONDS
  install_missing fonts-vlgothic
  prefix=$(scripts/build-windows-deps.sh | tail -n1)
  [[ -f $prefix/.complete ]] || { say "the Windows libraries did not build"; exit 1; }
  dir=$ROOT/build-win
  configure_and_build "$dir" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DSEAHAUL_WIN_DEPS_PREFIX="$prefix"
  # A fresh folder each time, so nothing stale rides along into the zip.
  stage=$dir/stage
  rm -rf "$stage"
  cmake --install "$dir" --prefix "$stage/seahaul" --strip >/dev/null
  zip_file=$OUT/seahaul-windows-x64.zip
  rm -f "$zip_file"
  (cd "$stage" && zip -q -r -X "$zip_file" seahaul)
  say "made $zip_file in $((SECONDS - started)) s"
fi

if ((deb)); then
  started=$SECONDS
  install_missing libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev \
    libfontconfig-dev
  dir=$ROOT/build-pkg
  configure_and_build "$dir" -DCMAKE_INSTALL_PREFIX=/usr
  rm -rf "$dir/cpack"
  (cd "$dir" && cpack -G DEB -B "$dir/cpack" >"$dir/cpack.log" 2>&1) ||
    { cat "$dir/cpack.log" >&2; exit 1; }
  debs=("$dir"/cpack/*.deb)
  ((${#debs[@]} == 1)) || { say "cpack made ${#debs[@]} packages"; exit 1; }
  rm -f "$OUT"/seahaul_*.deb
  cp "${debs[0]}" "$OUT/"
  say "made $OUT/$(basename "${debs[0]}") in $((SECONDS - started)) s"
fi
