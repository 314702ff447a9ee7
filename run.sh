#!/usr/bin/env bash
# Sets up, builds the game (only the game: ./test.sh builds the rest) and
# starts it from the build folder, where Image/ and Music/ are linked and
# "HiScore.dat" is kept.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --only seahaul build
cd build
exec ./seahaul
