#!/usr/bin/env bash
# Names the board an unpacked web release talks to: writes its board.json,
# then lists it again in the service worker (scripts/web-worker.py) and
# remakes the compressed copies of the two files where the release has
# them (scripts/compress-site.sh made them; a stale copy would be served).
# Usage: scripts/web-board.sh DIR ADDRESS
#   ADDRESS  "/" for the origin that serves the page (seahaul-board --site),
#            https://board.example/ for a board elsewhere (it lists the
#            page's origin with --origin), or "none" for a static host: the
#            page then shows no board at all.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: web-board.sh DIR ADDRESS}
address=${2:?usage: web-board.sh DIR ADDRESS}
[[ -f $dir/index.html ]] || { echo "web-board.sh: $dir holds no web release" >&2; exit 2; }
/usr/bin/python3 - "$dir/board.json" "$address" <<'PY'
import json, sys
path, address = sys.argv[1], sys.argv[2]
with open(path, 'w') as f:
    json.dump({'board': None if address == 'none' else address}, f)
    f.write('\n')
PY
/usr/bin/python3 "$ROOT/scripts/web-worker.py" "$dir" >/dev/null
for f in "$dir/board.json" "$dir/sw.js"; do
  if [[ -f $f.gz ]]; then gzip -9 -n -c "$f" >"$f.gz"; fi
  if [[ -f $f.br ]]; then brotli -q 11 -f -o "$f.br" "$f"; fi
done
