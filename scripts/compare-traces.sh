#!/usr/bin/env bash
# Runs two builds of seahaul-sim over the same games and diffs their traces:
# every replay of tests/replays with seeds 1, 2 and 3, and a corpus of random
# key scripts (scripts/trace-corpus.py). Each run gets a scratch folder of its
# own with Image/ and Music/ linked and a fresh "HiScore.dat" (or none), and
# the traces carry --draws. The "HiScore.dat" a run leaves is compared too.
#
# Usage: scripts/compare-traces.sh OLD_SIM NEW_SIM [CORPUS_SIZE]
# Prints one line per differing run and a count; exit status 1 when any run
# differs. Set KEEP=DIR to keep the work folder there.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
count=${3:-100}

work=${KEEP:-$(mktemp -d)}
mkdir -p "$work"
[[ -n "${KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$repo/scripts/trace-corpus.py" "$work/corpus" "$count"

# name script seed ticks best
jobs="$work/jobs.tsv"
: >"$jobs"
for replay in "$repo"/tests/replays/*.replay; do
  for seed in 1 2 3; do
    printf '%s\t%s\t%s\t%s\t%s\n' "$(basename "$replay" .replay)-seed$seed" \
      "$replay" "$seed" 6000 - >>"$jobs"
  done
done
while IFS=$'\t' read -r name seed ticks best; do
  printf '%s\t%s\t%s\t%s\t%s\n' "${name%.replay}" "$work/corpus/$name" \
    "$seed" "$ticks" "$best" >>"$jobs"
done <"$work/corpus/corpus.tsv"

# One run of one simulator; leaves trace, status, stderr and HiScore.dat.
run_one() {
  local sim=$1 dir=$2 script=$3 seed=$4 ticks=$5 best=$6
  mkdir -p "$dir"
  ln -s "$repo/Image" "$dir/Image"
  ln -s "$repo/Music" "$dir/Music"
  if [[ "$best" != - ]]; then
    /usr/bin/python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<i", int(sys.argv[1])))' \
      "$best" >"$dir/HiScore.dat"
  fi
  local status=0
  (cd "$dir" && "$sim" --draws --seed "$seed" --ticks "$ticks" "$script" \
    >trace.jsonl 2>stderr.txt) || status=$?
  echo "$status" >"$dir/status"
  [[ -f "$dir/HiScore.dat" ]] || echo none >"$dir/HiScore.dat"
}

compare_one() {
  local name script seed ticks best
  IFS=$'\t' read -r name script seed ticks best <<<"$1"
  local base="$work/runs/$name"
  run_one "$old" "$base/old" "$script" "$seed" "$ticks" "$best"
  run_one "$new" "$base/new" "$script" "$seed" "$ticks" "$best"
  local differs=()
  for f in trace.jsonl status stderr.txt HiScore.dat; do
    cmp -s "$base/old/$f" "$base/new/$f" || differs+=("$f")
  done
  local lines
  lines=$(wc -l <"$base/old/trace.jsonl")
  if ((${#differs[@]})); then
    echo "DIFF $name ($lines ticks): ${differs[*]}; first: $(cmp "$base/old/trace.jsonl" "$base/new/trace.jsonl" 2>&1 | head -1)"
  else
    echo "same $name $lines $(sha256sum <"$base/old/trace.jsonl" | cut -c1-16)"
    rm -rf "$base"
  fi
}
export -f run_one compare_one
export repo old new work

mkdir -p "$work/runs"
tr '\n' '\0' <"$jobs" | xargs -0 -P2 -I{} bash -c 'compare_one "$1"' _ {} \
  >"$work/results.txt"

runs=$(wc -l <"$work/results.txt")
same=$(grep -c '^same ' "$work/results.txt" || true)
ticks=$(awk '$1 == "same" {n += $3} END {print n + 0}' "$work/results.txt")
grep '^DIFF ' "$work/results.txt" || true
echo "$runs runs, $same with identical traces ($ticks ticks), $((runs - same)) differing"
[[ "$same" == "$runs" ]]
