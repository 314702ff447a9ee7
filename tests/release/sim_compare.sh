# shellcheck shell=bash
# Shared by the tests that hold another build's seahaul-sim to the Linux one
# (Windows under Wine, WebAssembly under node): the same trace, byte for byte,
# and the same "HiScore.dat", for several seeds and replays. Sourced, not run.
#
# The sourcing test sets `linux_sim`, `data` (a folder with Image/ and Music/)
# and `work`, and defines `run_other_sim FOLDER ARGS...`, which runs its
# simulator in FOLDER with ARGS; then calls `compare_all REPLAY...`.

# Each run in a folder of its own: the simulator reads and writes
# "HiScore.dat" where it runs, as the game does. $2, when given, is a best
# score already there, as four bytes.
run_dir() {
  rm -rf "$1"
  mkdir -p "$1"
  ln -s "$data/Image" "$1/Image"
  ln -s "$data/Music" "$1/Music"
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
  run_dir "$work/other" "$old"
  (cd "$work/linux" && "$linux_sim" --seed "$seed" --draws --trace trace.jsonl "$replay") ||
    fail "$name: the Linux simulator failed"
  run_other_sim "$work/other" --seed "$seed" --draws --trace trace.jsonl "$replay" ||
    fail "$name: the other simulator failed"
  [[ -s $work/linux/trace.jsonl ]] || fail "$name: empty trace"
  if ! cmp "$work/linux/trace.jsonl" "$work/other/trace.jsonl"; then
    diff <(head -c 1000000 "$work/linux/trace.jsonl") \
         <(head -c 1000000 "$work/other/trace.jsonl") | head -c 3000 >&2 || true
    fail "$name: the traces differ"
  fi
  # Saving replaces the file through a rename, which each system does its
  # own way.
  if [[ -e $work/linux/HiScore.dat || -e $work/other/HiScore.dat ]]; then
    cmp "$work/linux/HiScore.dat" "$work/other/HiScore.dat" ||
      fail "$name: HiScore.dat differs"
    if [[ $(od -An -tx1 "$work/linux/HiScore.dat") != "$(printf "$old" | od -An -tx1)" ]]; then
      kept_scores=$((kept_scores + 1))
    fi
  fi
  echo "same: $name ($(wc -l <"$work/linux/trace.jsonl") ticks)"
  compared=$((compared + 1))
}

compare_all() { # replay...
  local replay seed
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
}
