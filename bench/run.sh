#!/usr/bin/env bash
# Builds what the benchmarks need (in build-bench, the game's usual
# optimised build) and prints every figure: the tick in the heaviest sea,
# heap allocations in steady play, the window's frame pacing, start-up, CPU
# and memory beside a bare SDL2 program, and the simulator's speed.
#
#   bench/run.sh [PACING_SECONDS]      (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
pacing=${1:-30}

# Installs what is missing and builds, as ./test.sh does.
scripts/setup.sh $build

echo "== machine"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "cpu: $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "memory: $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build: $build ($(awk -F= '/^CMAKE_BUILD_TYPE/ { print $2 }' $build/CMakeCache.txt))"

echo
echo "== the tick in the heaviest sea: 300 fish (100 sharks), 50 pellets, the net sinking"
json=$(mktemp)
trap 'rm -f "$json"' EXIT
$build/bench/seahaul-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json > /dev/null
/usr/bin/python3 - "$json" <<'PY'
import json, sys
units = {'ns': 1e-9, 'us': 1e-6, 'ms': 1e-3, 's': 1.0}
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b.get('aggregate_name') != 'median':
        continue
    seconds = b['real_time'] * units[b['time_unit']]
    if b['run_name'] == 'BM_PlayTickLogic':
        print(f'playTick logic: {seconds * 1e9:,.0f} ns per tick, '
              f'{seconds / (1 / 30):.5f} of the 33.3 ms tick (median of 5)')
    elif b['run_name'] == 'BM_PlayTickRendered':
        print(f'one frame rendered off-screen (software canvas): {seconds * 1e3:.2f} ms, '
              f'{seconds / (1 / 60):.3f} of the 16.7 ms frame (median of 5)')
PY

echo
echo "== heap allocations in steady play (headless, rendering off, calls recorded)"
work=$(mktemp -d)
(cd "$work" && "$OLDPWD/$build/tests/faults/alloc_tests" | grep 'heap allocations')
rm -rf "$work"

echo
echo "== the window (an Xvfb of its own; software OpenGL, no GPU)"
/usr/bin/python3 bench/window_bench.py $build "$pacing"

echo
echo "== seahaul-sim, 10,000 ticks of a full sea"
bash bench/sim_speed.sh $build/seahaul-sim
