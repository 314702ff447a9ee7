#!/usr/bin/env bash
# Regenerates every picture (Image/) and sound (Music/) of the game from the
# code in this folder. The results are committed, so building or playing the
# game never needs these tools; only changing the art does.
#
#   assets/build.sh           redraw everything in place
#   assets/build.sh --check   redraw into a scratch folder and compare with
#                             the committed files, byte for byte
#
# Installs what it needs from Debian's packages the first time (as root).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
# Debian's own python: its PIL and numpy come from the packages below, and a
# PATH python (pyenv, venv) may have neither.
py=/usr/bin/python3

have_tools() {
  [ -x "$py" ] && command -v oggenc >/dev/null 2>&1 &&
    command -v zopflipng >/dev/null 2>&1 &&
    "$py" -c 'import PIL, numpy' >/dev/null 2>&1
}

if ! have_tools; then
  echo "assets: installing python3-pil python3-numpy vorbis-tools zopfli" >&2
  sudo_=""
  [ "$(id -u)" -eq 0 ] || sudo_="sudo"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq \
    python3 python3-pil python3-numpy vorbis-tools zopfli >/dev/null
fi

generate() {
  "$py" "$here/make_images.py" "$1/Image"
  "$py" "$here/make_sounds.py" "$1/Music"
}

if [ "${1:-}" = "--check" ]; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  generate "$scratch" >/dev/null
  status=0
  for dir in Image Music; do
    for fresh in "$scratch/$dir"/*; do
      name="$(basename "$fresh")"
      if ! cmp -s "$fresh" "$root/$dir/$name"; then
        echo "assets: $dir/$name differs from a fresh build" >&2
        status=1
      fi
    done
    for kept in "$root/$dir"/*; do
      [ -e "$scratch/$dir/$(basename "$kept")" ] ||
        { echo "assets: $dir/$(basename "$kept") is not made by the build" >&2; status=1; }
    done
  done
  [ $status -eq 0 ] && echo "assets: every file matches a fresh build"
  exit $status
fi

generate "$root"
