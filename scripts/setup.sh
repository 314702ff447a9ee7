#!/usr/bin/env bash
# Installs what is missing (Debian packages only) and builds seahaul.
# Usage: scripts/setup.sh [--only TARGET] [build-dir] [extra cmake args...]
# Builds everything (the game, the simulator, the tests and the benchmarks),
# or with --only just TARGET and what it needs.
# Quiet and quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev libx11-dev fonts-vlgothic
  libgtest-dev libbenchmark-dev nlohmann-json3-dev
  xvfb xauth xdotool x11-utils imagemagick openbox
  python3 python3-pil python3-numpy sox libsox-fmt-all vorbis-tools
)

source scripts/apt.sh
install_missing "${PACKAGES[@]}"

TARGET=()
if [[ "${1:-}" == --only ]]; then
  TARGET=(--target "$2")
  shift 2
fi

BUILD_DIR=${1:-build}
shift || true
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja "$@" >&2
fi
cmake --build "$BUILD_DIR" "${TARGET[@]}" >&2
