#!/usr/bin/env bash
# The board of the day's sea and the page, on this machine, from nothing:
# installs what is missing (Debian packages), builds seahaul-board and the
# web release (the first time about 10 minutes: emscripten's libraries),
# and serves both from one address with a SQLite board in build/.
# Usage: scripts/board.sh [PORT]    (8080; stop it with Ctrl+C)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
scripts/setup.sh --only seahaul-board build
if [[ ! -f out/seahaul-web.zip || -n $(find src web cmake -newer out/seahaul-web.zip -print -quit) ]]; then
  scripts/release.sh --web
fi
site=build/board-site
rm -rf "$site"
mkdir -p "$site"
(cd "$site" && unzip -q ../../out/seahaul-web.zip)
# The zip names no board (a static host's); this page's board is its origin.
scripts/web-board.sh "$site" /
echo "seahaul-board: open http://127.0.0.1:$port/ (the board's API is under /api/)" >&2
exec build/seahaul-board serve --db build/board.sqlite --port "$port" \
  --site "$site" --data .
