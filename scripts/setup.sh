#!/usr/bin/env bash
# Installs what is missing (Debian packages only) and builds seahaul.
# Usage: scripts/setup.sh [--only TARGET] [build-dir] [extra cmake args...]
#        scripts/setup.sh --packages [web | windows | runners]
# Builds everything (the game, the simulator, the tests and the benchmarks)
# after installing what all of it needs. With --only, builds just TARGET, one
# of the programs (seahaul, seahaul-sim, seahaul-board), and installs only
# what building and playing (or serving the board) need; a build folder it
# makes leaves the tests and the benchmarks out, and a later run without
# --only brings them in.
# With --packages it builds nothing: alone, it installs what building
# everything needs; with a word, what only the releases and their tests
# need (the web's and Windows' compilers, the browser and Wine that run
# them), which the release scripts and the tests would otherwise install
# one by one as they start, so that ./test.sh can fetch them while it builds.
# Quiet and quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and playing the game.
GAME_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev libx11-dev zlib1g-dev fonts-vlgothic
)
# The board of the day's sea (seahaul-board) and its tests: HTTP (routing,
# and Boost.Beast's parser), JSON, SQLite and PostgreSQL (the tests start a
# server of their own), SHA-256, the release's brotli copies and the
# benchmark's load.
BOARD_PACKAGES=(
  libcpp-httplib-dev libboost1.74-dev nlohmann-json3-dev libsqlite3-dev sqlite3 libpqxx-dev
  libssl-dev postgresql brotli wrk unzip
)
# Working on it: the tests' and benchmarks' libraries, a virtual display and
# the tools that drive and look at it, and what checks the pictures and sounds.
WORK_PACKAGES=(
  git libgtest-dev libbenchmark-dev nlohmann-json3-dev
  xvfb xauth xdotool x11-utils imagemagick openbox
  python3 python3-pil python3-numpy python3-fonttools sox libsox-fmt-all vorbis-tools zopfli
)

# The web release: emscripten, and what packs the page.
WEB_PACKAGES=(emscripten dpkg-dev xz-utils zip fonts-vlgothic python3-fonttools brotli zopfli)
# The Windows release: mingw-w64 and the zlib it links.
WINDOWS_PACKAGES=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev dpkg-dev xz-utils zip
)
# What runs the releases in their tests: the browser and its driver, Wine,
# and the .deb's metadata checker.
RUNNER_PACKAGES=(chromium chromium-driver python3-selenium wine wine64 unzip appstream)

source scripts/apt.sh
if [[ "${1:-}" == --packages ]]; then
  case ${2:-} in
  '') install_missing "${GAME_PACKAGES[@]}" "${WORK_PACKAGES[@]}" "${BOARD_PACKAGES[@]}" ;;
  web) install_missing "${WEB_PACKAGES[@]}" ;;
  windows) install_missing "${WINDOWS_PACKAGES[@]}" ;;
  runners) install_missing "${RUNNER_PACKAGES[@]}" ;;
  *) echo "setup.sh: --packages takes web, windows or runners" >&2; exit 2 ;;
  esac
  exit 0
fi

TARGET=()
if [[ "${1:-}" == --only ]]; then
  TARGET=(--target "$2")
  shift 2
fi

BUILD_DIR=${1:-build}
shift || true

if ((${#TARGET[@]})); then
  if [[ ${TARGET[1]} == seahaul-board ]]; then
    install_missing "${GAME_PACKAGES[@]}" "${BOARD_PACKAGES[@]}"
    board=ON
  else
    install_missing "${GAME_PACKAGES[@]}"
    board=OFF
  fi
  if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DSEAHAUL_TESTS=OFF -DSEAHAUL_BENCHMARKS=OFF \
      -DSEAHAUL_BOARD=$board "$@" >&2
  elif [[ $board == ON ]] && grep -Eqsx 'SEAHAUL_BOARD:BOOL=OFF' "$BUILD_DIR/CMakeCache.txt"; then
    cmake -S . -B "$BUILD_DIR" -DSEAHAUL_BOARD=ON >&2
  fi
else
  install_missing "${GAME_PACKAGES[@]}" "${WORK_PACKAGES[@]}" "${BOARD_PACKAGES[@]}"
  # A folder ./run.sh made has the tests and the benchmarks switched off.
  # The extra arguments come last, so that they may leave the benchmarks out.
  if [[ ! -f "$BUILD_DIR/build.ninja" ]] ||
    grep -Eqsx 'SEAHAUL_(TESTS|BOARD):BOOL=OFF' "$BUILD_DIR/CMakeCache.txt"; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DSEAHAUL_TESTS=ON -DSEAHAUL_BENCHMARKS=ON \
      -DSEAHAUL_BOARD=ON "$@" >&2
  fi
fi
cmake --build "$BUILD_DIR" "${TARGET[@]}" >&2
