#!/usr/bin/env bash
# The Windows seahaul-sim.exe from the release zip, under Wine, must replay a
# key script exactly as the Linux build does: the same trace, byte for byte,
# and the same "HiScore.dat", for several seeds.
#
# Usage: windows_sim_test.sh LINUX_SIM ZIP REPLAY...
set -euo pipefail
source "$(dirname "$0")/lib.sh"

linux_sim=$(readlink -f "$1")
zip=$2
shift 2
[[ -x $linux_sim ]] || fail "no Linux seahaul-sim at $linux_sim"
[[ -f $zip ]] || fail "no release zip at $zip"
install_missing wine wine64 unzip

work=$(mktemp -d /tmp/seahaul-windows-sim.XXXXXX)
cleanup() {
  WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot --init >/dev/null 2>&1 || fail "wineboot could not make a prefix"
wineserver -w
unzip -q "$zip" -d "$work/unzipped"
release=$work/unzipped/seahaul

# Each run in a folder of its own: the simulator reads and writes
# "HiScore.dat" where it runs, as the game does. $2, when given, is a best
# score already there, as four bytes.
run_dir() {
  rm -rf "$1"
  mkdir -p "$1"
  ln -s "$release/Image" "$1/Image"
  ln -s "$release/Music" "$1/Music"
  if [[ -n ${2:-} ]]; then
    printf "$2" >"$1/HiScore.dat"
  fi
}

compared=0
kept_scores=0
compare() { # replay seed [old-best-score-bytes]
  local replay=$1 seed=$2 old=${3:-}
  local name="$(basename "$replay" .replay) seed $seed${old:+ over an old best score}"
  run_dir "$work/linux" "$old"
  run_dir "$work/windows" "$old"
  (cd "$work/linux" && "$linux_sim" --seed "$seed" --draws --trace trace.jsonl "$replay") ||
    fail "$name: the Linux simulator failed"
  # Wine maps / to drive Z:, so the Unix path of the script works as is.
  (cd "$work/windows" && wine "$release/seahaul-sim.exe" --seed "$seed" --draws \
      --trace trace.jsonl "$replay" </dev/null) ||
    fail "$name: seahaul-sim.exe failed"
  [[ -s $work/linux/trace.jsonl ]] || fail "$name: empty trace"
  if ! cmp "$work/linux/trace.jsonl" "$work/windows/trace.jsonl"; then
    diff <(head -c 1000000 "$work/linux/trace.jsonl") \
         <(head -c 1000000 "$work/windows/trace.jsonl") | head -c 3000 >&2 || true
    fail "$name: the traces differ"
  fi
  # Saving replaces the file through a rename, which Windows does its own way.
  if [[ -e $work/linux/HiScore.dat || -e $work/windows/HiScore.dat ]]; then
    cmp "$work/linux/HiScore.dat" "$work/windows/HiScore.dat" ||
      fail "$name: HiScore.dat differs"
    if [[ $(od -An -tx1 "$work/linux/HiScore.dat") != "$(printf "$old" | od -An -tx1)" ]]; then
      kept_scores=$((kept_scores + 1))
    fi
  fi
  echo "same: $name ($(wc -l <"$work/linux/trace.jsonl") ticks)"
  compared=$((compared + 1))
}

for replay in "$@"; do
  replay=$(readlink -f "$replay")
  for seed in 1 4 20240611; do
    compare "$replay" "$seed"
  done
  # A best score of 1 that any round with points beats.
  compare "$replay" 4 '\x01\x00\x00\x00'
done
((compared > 0)) || fail "no replay given"
# At least one run has to end a round with a new best score, or the file
# half of the comparison would never have been made.
((kept_scores > 0)) || fail "no run wrote a best score"
