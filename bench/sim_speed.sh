#!/usr/bin/env bash
# How fast seahaul-sim replays a full sea: 10,000 ticks of a round with all
# 300 fish slots in use, the trace written to a file. Prints ticks per second
# for the plain trace, the trace with every drawing call, and the trace with
# every 100th picture rendered to PNG.
#
#   bench/sim_speed.sh [path/to/seahaul-sim]      (default: build/seahaul-sim)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
sim=$(realpath "${1:-$here/build/seahaul-sim}")
ticks=10000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$here/Image" "$work/Image"
ln -s "$here/Music" "$work/Music"

# Start a round and hold G, so the round never ends by time; then P on every
# other tick: the ten READY eggs and 290 more fill the pool by tick 584, and
# the presses after that find it full. Nothing in the sea eats, so it stays
# full to the end.
{
  echo "1 down Z"
  echo "2 up Z"
  echo "3 down G"
  for ((t = 4; t < ticks; t += 2)); do
    echo "$t down P"
    echo "$((t + 1)) up P"
  done
} > "$work/full_sea.replay"

# The best of three runs, so that a busy machine disturbs the figure less.
measure() {
  local label=$1
  shift
  local best=""
  for _ in 1 2 3; do
    rm -rf "$work/HiScore.dat" "$work/frames"
    local start end
    start=$(date +%s.%N)
    (cd "$work" && "$sim" --ticks "$ticks" "$@" --trace trace.jsonl full_sea.replay)
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" \
      'BEGIN { t = b - a; print (best == "" || t < best) ? t : best }')
  done
  local lines fish
  lines=$(wc -l < "$work/trace.jsonl")
  # Every live fish is one '[' inside the fish array of the last line.
  fish=$(tail -n 1 "$work/trace.jsonl" |
    awk '{ s = $0; sub(/.*"fish":\[/, "", s); sub(/\],"sounds".*/, "", s);
           print gsub(/\[/, "", s) }')
  awk -v l="$label" -v n="$lines" -v f="$fish" -v t="$best" \
    'BEGIN { printf "%-24s %6d ticks  %5.2f s  %6.0f ticks/s  (%d fish at the end)\n",
                    l, n, t, n / t, f }'
}

echo "seahaul-sim: $sim"
measure "trace"
measure "trace + draws" --draws
measure "trace + every 100th PNG" --frames "$work/frames" --every 100
