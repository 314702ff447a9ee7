#!/usr/bin/env bash
# Runs two builds of seahaul-sim over the same games and diffs what they
# leave: every replay of tests/replays with seeds 1, 2 and 3, and a corpus of
# random key scripts (scripts/trace-corpus.py). Each run gets a scratch folder
# of its own with Image/ and Music/ linked and a fresh "HiScore.dat" (or
# none); the traces carry --draws. A run's trace, exit status, standard
# output and error and the "HiScore.dat" it leaves must match byte for byte.
# Every replay must run to its end with status 0 and a trace on both, and
# some run must save a new best, or the file would never have been compared.
#
# Usage: scripts/compare-traces.sh [OPTION...] OLD_SIM NEW_SIM [CORPUS_SIZE]
#   OLD_SIM, NEW_SIM  programs run as seahaul-sim in the run's folder: a
#                     build, or a wrapper that runs another one (a Windows
#                     build under Wine, the WebAssembly one under node)
#   CORPUS_SIZE       random scripts besides the replays (100; 0 for none)
#   --replay FILE     run this replay instead of tests/replays (repeatable)
#   --seeds LIST      the runs of each replay, "SEED" or "SEED:BEST" with a
#                     best score BEST already in "HiScore.dat" ("1 2 3")
#   --ticks N         stop a replay after N ticks (6000)
#   --data DIR        the folder whose Image/ and Music/ the runs use (the
#                     repository)
#   --any-stderr      standard error may differ: one build says more
# Prints one line per run and a count; exit status 1 when any run differs or
# fails. Set KEEP=DIR to keep the work folder there.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
data=$repo
seeds="1 2 3"
ticks=6000
replays=()
compared="trace.jsonl status stdout.txt stderr.txt HiScore.dat"
while [[ ${1:-} == --* ]]; do
  case $1 in
  --replay) replays+=("$(realpath "$2")") ;;
  --seeds) seeds=$2 ;;
  --ticks) ticks=$2 ;;
  --data) data=$(realpath "$2") ;;
  --any-stderr)
    compared=${compared/ stderr.txt/}
    shift
    continue
    ;;
  *) echo "compare-traces.sh: unknown option $1" >&2 && exit 2 ;;
  esac
  shift 2
done
if (($# < 2 || $# > 3)); then
  sed -n '/^# Usage/,/^# fails/s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
count=${3:-100}
((${#replays[@]})) || replays=("$repo"/tests/replays/*.replay)

work=${KEEP:-$(mktemp -d)}
mkdir -p "$work"
[[ -n "${KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT

# name script seed ticks best must-play (a replay must run cleanly; a random
# script may be refused, as long as both builds refuse it alike)
jobs="$work/jobs.tsv"
: >"$jobs"
for replay in "${replays[@]}"; do
  for run in $seeds; do
    seed=${run%%:*}
    best=-
    [[ $run != *:* ]] || best=${run#*:}
    name="$(basename "$replay" .replay)-seed$seed"
    [[ $best == - ]] || name+="-best$best"
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$replay" "$seed" "$ticks" \
      "$best" yes >>"$jobs"
  done
done
if ((count > 0)); then
  /usr/bin/python3 "$repo/scripts/trace-corpus.py" "$work/corpus" "$count"
  while IFS=$'\t' read -r name seed ticks best; do
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "${name%.replay}" "$work/corpus/$name" \
      "$seed" "$ticks" "$best" no >>"$jobs"
  done <"$work/corpus/corpus.tsv"
fi

# One run of one simulator; leaves trace, status, stdout, stderr and
# HiScore.dat ("none" when there is no file), and HiScore.start, what the
# file held before.
run_one() {
  local sim=$1 dir=$2 script=$3 seed=$4 ticks=$5 best=$6
  mkdir -p "$dir"
  ln -s "$data/Image" "$dir/Image"
  ln -s "$data/Music" "$dir/Music"
  if [[ "$best" != - ]]; then
    /usr/bin/python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<i", int(sys.argv[1])))' \
      "$best" >"$dir/HiScore.dat"
    cp "$dir/HiScore.dat" "$dir/HiScore.start"
  else
    echo none >"$dir/HiScore.start"
  fi
  local status=0
  (cd "$dir" && "$sim" --draws --seed "$seed" --ticks "$ticks" \
    --trace trace.jsonl "$script" >stdout.txt 2>stderr.txt </dev/null) ||
    status=$?
  echo "$status" >"$dir/status"
  [[ -f "$dir/HiScore.dat" ]] || echo none >"$dir/HiScore.dat"
  [[ -f "$dir/trace.jsonl" ]] || : >"$dir/trace.jsonl"
}

# Prints "same NAME TICKS HASH SAVED", "DIFF NAME ..." or "FAIL NAME: WHY".
compare_one() {
  local name script seed ticks best must
  IFS=$'\t' read -r name script seed ticks best must <<<"$1"
  local base="$work/runs/$name"
  run_one "$old" "$base/old" "$script" "$seed" "$ticks" "$best"
  run_one "$new" "$base/new" "$script" "$seed" "$ticks" "$best"
  local lines
  lines=$(wc -l <"$base/old/trace.jsonl")
  if [[ $must == yes ]]; then
    local side
    for side in old new; do
      if [[ $(cat "$base/$side/status") != 0 ]]; then
        echo "FAIL $name: the $side simulator exited $(cat "$base/$side/status"):" \
          "$(head -c 300 "$base/$side/stderr.txt")"
        return
      fi
      if [[ ! -s $base/$side/trace.jsonl ]]; then
        echo "FAIL $name: the $side simulator left an empty trace"
        return
      fi
    done
  fi
  local differs=()
  for f in $compared; do
    cmp -s "$base/old/$f" "$base/new/$f" || differs+=("$f")
  done
  if ((${#differs[@]})); then
    echo "DIFF $name ($lines ticks): ${differs[*]}; first: $(cmp "$base/old/trace.jsonl" "$base/new/trace.jsonl" 2>&1 | head -1)"
    diff <(head -c 1000000 "$base/old/trace.jsonl") \
      <(head -c 1000000 "$base/new/trace.jsonl") | head -c 3000 \
      >"$base/diff.txt" || true
  else
    local saved=-
    cmp -s "$base/old/HiScore.start" "$base/old/HiScore.dat" || saved=saved
    echo "same $name $lines $(sha256sum <"$base/old/trace.jsonl" | cut -c1-16) $saved"
    rm -rf "$base"
  fi
}
export -f run_one compare_one
export data old new work compared

mkdir -p "$work/runs"
tr '\n' '\0' <"$jobs" | xargs -0 -P2 -I{} bash -c 'compare_one "$1"' _ {} \
  >"$work/results.txt"

runs=$(wc -l <"$work/results.txt")
same=$(grep -c '^same ' "$work/results.txt" || true)
saved=$(grep -c '^same .* saved$' "$work/results.txt" || true)
ticks=$(awk '$1 == "same" {n += $3} END {print n + 0}' "$work/results.txt")
grep '^FAIL ' "$work/results.txt" || true
grep '^DIFF ' "$work/results.txt" || true
# The first difference of the first differing trace, to start from.
first=$(awk '$1 == "DIFF" {print $2; exit}' "$work/results.txt")
[[ -z $first || ! -s $work/runs/$first/diff.txt ]] ||
  { echo "$first, old < > new:" && cat "$work/runs/$first/diff.txt"; } >&2
echo "$runs runs, $same with identical traces ($ticks ticks, $saved saving a new best), $((runs - same)) differing or failing"
if ((runs == 0)); then
  echo "FAIL: nothing was run" >&2
  exit 1
fi
if ((same == runs && saved == 0)); then
  echo "FAIL: no run saved a new best, so HiScore.dat was never compared" >&2
  exit 1
fi
[[ "$same" == "$runs" ]]
