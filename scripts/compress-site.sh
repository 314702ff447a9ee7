#!/usr/bin/env bash
# Writes FILE.gz and FILE.br beside every file of a web release that
# compresses, at the highest levels, so that seahaul-board serves them
# without compressing anything per request. Files the compressed copy
# would not make smaller get none.
# Usage: scripts/compress-site.sh DIR
set -euo pipefail
dir=${1:?usage: compress-site.sh DIR}
find "$dir" -type f ! -name '*.gz' ! -name '*.br' -print0 |
  while IFS= read -r -d '' f; do
    case $f in
    *.png | *.ico | *.zip) continue ;; # already compressed
    esac
    gzip -9 -n -c "$f" >"$f.gz"
    brotli -q 11 -f -o "$f.br" "$f"
    size=$(stat -c %s "$f")
    for c in "$f.gz" "$f.br"; do
      (($(stat -c %s "$c") < size)) || rm -f "$c"
    done
  done
