#!/usr/bin/env bash
# The Windows release as a player gets it: unzipped into a fresh folder,
# seahaul.exe started there under Wine on a private X server, driven by keys.
#
# Usage: windows_game_test.sh ZIP
set -euo pipefail
source "$(dirname "$0")/lib.sh"

zip=$1
[[ -f $zip ]] || fail "no release zip at $zip"
install_missing wine wine64 xvfb xdotool imagemagick unzip python3-pil python3-numpy

work=$(mktemp -d /tmp/seahaul-windows-game.XXXXXX)
cleanup() {
  [[ -n ${game_pid:-} ]] && kill "$game_pid" 2>/dev/null || true
  WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/wine WINEDEBUG=-all
# No prompts to fetch Mono or Gecko: the game needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot --init >/dev/null 2>&1 || fail "wineboot could not make a prefix"
wineserver -w

# Players unzip into folders of every name; one that the ANSI code page
# cannot spell trips up any path that goes through it.
unzip -q "$zip" -d "$work/ゲーム"
folder=$work/ゲーム/seahaul
for f in seahaul.exe seahaul-sim.exe SDL2.dll SDL2_image.dll SDL2_mixer.dll SDL2_ttf.dll \
         Image/title.png Music/title.ogg README.txt; do
  [[ -f $folder/$f ]] || fail "the zip has no seahaul/$f"
done

start_xvfb "$work"
cd "$folder"
wine ./seahaul.exe >"$work/game.log" 2>&1 &
game_pid=$!

window=$(wait_window seahaul 120) || { cat "$work/game.log" >&2; fail "no seahaul window"; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_screen "$window" title 60 "$work/title.png" "$folder/Image/title.png" ||
  fail "the title screen did not appear"
echo "title screen up"

press z
# The score line is drawn in the Japanese-capable font found for Windows: no
# font, no line.
wait_screen "$window" round 30 "$work/round.png" "$folder/Image/back.png" ||
  fail "Z on Start did not start a round with its score line"
echo "round up, text drawn"
press w q
press Escape
wait_screen "$window" title 30 "$work/back-at-title.png" "$folder/Image/title.png" ||
  fail "Escape did not return to the title"
echo "back at the title"
press Down Down z

wait_exit "$game_pid" 60
game_pid=
[[ $EXIT_STATUS == 0 ]] || { cat "$work/game.log" >&2; fail "exit status $EXIT_STATUS after Exit, not 0"; }
# No round ended, so no best score was kept.
[[ ! -e $folder/HiScore.dat ]] || fail "HiScore.dat written though no round ended"
echo "left with status 0, no HiScore.dat"
