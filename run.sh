#!/usr/bin/env bash
# Sets up, builds and starts the game from the build folder, where Image/ and
# Music/ are linked and "HiScore.dat" is kept.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
cd build
exec ./seahaul
