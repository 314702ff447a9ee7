#!/usr/bin/env bash
# Makes the releases of seahaul into out/:
#
#   scripts/release.sh              all three
#   scripts/release.sh --windows    out/seahaul-windows-x64.zip
#   scripts/release.sh --deb        out/seahaul_<version>_<arch>.deb
#   scripts/release.sh --web        out/seahaul-web.zip
#
# The Windows one is cross-built with mingw-w64, the web one with emscripten,
# each against SDL2 built from Debian's sources (scripts/build-windows-deps.sh,
# scripts/build-web-deps.sh, cached after the first time). Installs the
# Debian packages it needs (as root, or with sudo). Build folders:
# build-win/, build-pkg/ and build-web/; SEAHAUL_RELEASE_OUT moves out/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${SEAHAUL_RELEASE_OUT:-$ROOT/out}

# The comment at the top, up to its first line that is not one.
usage() { sed -n '2,/^[^#]/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }
windows=0
deb=0
web=0
for arg in "$@"; do
  case $arg in
    --windows) windows=1 ;;
    --deb) deb=1 ;;
    --web) web=1 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
if ((!windows && !deb && !web)); then
  windows=1
  deb=1
  web=1
fi

say() { echo "release: $*" >&2; }
source "$ROOT/scripts/apt.sh"

# Configures once, then builds what changed.
configure_and_build() { # build-dir cmake-args...
  local dir=$1
  shift
  mkdir -p "$dir"
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSEAHAUL_TESTS=OFF -DSEAHAUL_BENCHMARKS=OFF -DSEAHAUL_BOARD=OFF "$@" \
    >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; return 1; }
  cmake --build "$dir" >&2
}

# One release of a kind at a time in a build folder: ./test.sh starts the
# slow ones early in the background, and their tests then ask for them
# again, waiting here and finding them up to date.
hold() { # build-dir
  mkdir -p "$1"
  exec 8>"$1/.release.lock"
  flock 8
}
let_go() { exec 8>&-; }

mkdir -p "$OUT"
install_missing build-essential cmake ninja-build pkg-config zip dpkg-dev \
  python3 python3-pil python3-numpy

if ((windows)); then
  started=$SECONDS
  hold "$ROOT/build-win"
  install_missing fonts-vlgothic python3-fonttools libz-mingw-w64-dev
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
  let_go
fi

if ((deb)); then
  started=$SECONDS
  hold "$ROOT/build-pkg"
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
  let_go
fi

if ((web)); then
  started=$SECONDS
  hold "$ROOT/build-web"
  install_missing emscripten fonts-vlgothic python3-fonttools brotli zopfli
  prefix=$(scripts/build-web-deps.sh | tail -n1)
  [[ -f $prefix/.complete ]] || { say "the WebAssembly libraries did not build"; exit 1; }
  source "$ROOT/scripts/emscripten-env.sh"
  dir=$ROOT/build-web
  # The game for the page and the simulator for node (the tests use it).
  configure_and_build "$dir" \
    -DCMAKE_TOOLCHAIN_FILE="$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake" \
    -DSEAHAUL_WEB_DEPS_PREFIX="$prefix"
  stage=$dir/stage
  rm -rf "$stage"
  mkdir -p "$stage/licenses/fonts"
  cp "$ROOT/web/index.html" "$ROOT/web/manifest.webmanifest" "$ROOT/web/board.json" \
    "$dir"/seahaul.{js,wasm,data} \
    "$stage/"
  # The page's script, beside it as page/*.js.
  cp -r "$ROOT/web/page" "$stage/page"
  # The page's icon: the program's own, and no failed request in the console;
  # the larger ones for a phone's home screen (the manifest names them).
  /usr/bin/python3 "$ROOT/packaging/make_icon.py" "$dir/icons" 64 192 512 --squeeze >/dev/null
  cp "$dir/icons/seahaul-64.png" "$stage/favicon.png"
  cp "$dir/icons/seahaul-192.png" "$stage/icon-192.png"
  cp "$dir/icons/seahaul-512.png" "$stage/icon-512.png"
  cp -r "$prefix/share/licenses/." "$stage/licenses/"
  cp /usr/share/doc/fonts-vlgothic/copyright \
    "$stage/licenses/fonts/VL-Gothic-Regular.ttf.copyright.txt"
  # seahaul.js is mostly Emscripten's runtime, and its C and C++ libraries
  # are linked into the .wasm.
  mkdir -p "$stage/licenses/emscripten"
  cp /usr/share/doc/emscripten/copyright "$stage/licenses/emscripten/copyright.txt"
  # Last: the service worker lists every other file with its hash.
  /usr/bin/python3 "$ROOT/scripts/web-worker.py" "$stage" >/dev/null
  # Each file's gzip and brotli copies, which seahaul-board (and a web
  # server set to look for them) sends to a browser that takes them; the
  # service worker lists only the files themselves.
  "$ROOT/scripts/compress-site.sh" "$stage"
  zip_file=$OUT/seahaul-web.zip
  rm -f "$zip_file"
  # Flat, so that unzipping into a web server's folder serves index.html.
  (cd "$stage" && zip -q -r -X "$zip_file" .)
  say "made $zip_file in $((SECONDS - started)) s"
  let_go
fi
