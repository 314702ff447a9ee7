#!/usr/bin/env bash
# The .deb as a Linux player gets it: installed into this machine with apt,
# the installed `seahaul` command started on a private X server to the title
# and out again, then the package removed.
#
# Usage: package_test.sh DEB
# Needs root (or password-less sudo); exits 77 (skipped) without.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

deb=$(readlink -f "$1")
[[ -f $deb ]] || fail "no package at $1"
if [[ $(id -u) -ne 0 ]] && ! sudo -n true 2>/dev/null; then
  echo "installing a package needs root" >&2
  exit 77
fi
install_missing xvfb xdotool imagemagick python3-pil python3-numpy

work=$(mktemp -d /tmp/seahaul-package.XXXXXX)
cleanup() {
  [[ -n ${game_pid:-} ]] && kill "$game_pid" 2>/dev/null || true
  stop_xvfb
  # Whatever happened, the machine is left without the package.
  if dpkg-query -W -f='${Status}' seahaul 2>/dev/null | grep -q "ok installed"; then
    apt_get remove -y -qq seahaul >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 \
              libfontconfig1 fonts-vlgothic; do
  grep -Eq "(^|[ ,|])$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# A package of the same version already installed would be kept as it is.
if dpkg-query -W -f='${Status}' seahaul 2>/dev/null | grep -q "ok installed"; then
  apt_get remove -y -qq seahaul >&2
fi
apt_get install -y -qq "$deb" >&2 || fail "apt-get install of the package failed"

for f in /usr/bin/seahaul /usr/bin/seahaul-sim /usr/libexec/seahaul/seahaul; do
  [[ -x $f ]] || fail "$f is not installed"
done
for f in /usr/share/seahaul/Image/title.png /usr/share/seahaul/Music/title.ogg \
         /usr/share/applications/seahaul.desktop; do
  [[ -f $f ]] || fail "$f is not installed"
done
for size in 64 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/seahaul.png
  [[ $(identify -format '%wx%h' "$icon" 2>/dev/null) == "${size}x${size}" ]] ||
    fail "$icon is not a ${size}x${size} picture"
done
grep -qx "Exec=seahaul" /usr/share/applications/seahaul.desktop || fail "the menu entry does not start seahaul"
grep -qx "Icon=seahaul" /usr/share/applications/seahaul.desktop || fail "the menu entry has no icon"

# A player with nothing yet: the launcher makes the folder.
export HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$HOME"
folder=$XDG_DATA_HOME/seahaul
start_xvfb "$work"
cd "$work"
seahaul >"$work/game.log" 2>&1 &
game_pid=$!

window=$(wait_window seahaul 60) || { cat "$work/game.log" >&2; fail "no seahaul window"; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_screen "$window" title 60 "$work/title.png" /usr/share/seahaul/Image/title.png ||
  fail "the title screen did not appear"
echo "title screen up"

# The launcher hands over to the game itself, which runs in the player's
# folder: where a round it ends writes "HiScore.dat".
[[ $(readlink "/proc/$game_pid/exe") == /usr/libexec/seahaul/seahaul ]] ||
  fail "the running program is $(readlink "/proc/$game_pid/exe"), not the installed game"
[[ $(readlink "/proc/$game_pid/cwd") == "$folder" ]] ||
  fail "the game runs in $(readlink "/proc/$game_pid/cwd"), not $folder"
for name in Image Music; do
  [[ $(readlink "$folder/$name") == /usr/share/seahaul/$name ]] ||
    fail "$folder/$name does not link to /usr/share/seahaul/$name"
done

press Down Down z
wait_exit "$game_pid" 60
game_pid=
[[ $EXIT_STATUS == 0 ]] || { cat "$work/game.log" >&2; fail "exit status $EXIT_STATUS after Exit, not 0"; }
[[ ! -e $folder/HiScore.dat ]] || fail "HiScore.dat written though no round was played"
echo "left with status 0"

written=$(find /usr/share/seahaul /usr/libexec/seahaul -newer "$deb" \
            \( -name HiScore.dat -o -name 'HiScore.dat.new' -o -name '.seahaul.lock' \) -print)
[[ -z $written ]] || fail "the game wrote into the installed tree: $written"

apt_get remove -y -qq seahaul >&2 || fail "apt-get remove failed"
status=$(dpkg-query -W -f='${db:Status-Status}' seahaul 2>/dev/null || echo not-installed)
[[ $status == not-installed ]] || fail "after removal the package is '$status'"
for f in /usr/share/seahaul /usr/libexec/seahaul /usr/bin/seahaul /usr/bin/seahaul-sim \
         /usr/share/applications/seahaul.desktop /usr/share/icons/hicolor/64x64/apps/seahaul.png; do
  [[ ! -e $f ]] || fail "$f is left after removal"
done
echo "installed, played, removed"
