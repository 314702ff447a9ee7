#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest: once in an ordinary build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer.
#
# On a fresh machine most of the time goes to installing and compiling, so
# the slow parts start as soon as they can and run beside each other: the
# releases' compilers, the browser and Wine install while the game builds;
# the web release builds beside it as an equal, the Windows one and the
# .deb at a lower priority; the sanitizer build runs beside the ordinary
# build's tests. Each ctest run starts its longest tests first.
# What runs in the background only prepares: the tests that need it ask for
# it again and fail there, with the reason, if it failed.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup.sh --packages
logs=$PWD/build/logs
mkdir -p "$logs"
export SEAHAUL_RELEASE_OUT=$PWD/build/release
# In this order: each release starts building as soon as its compiler is
# in, while the next packages install. The web release leads to the most
# tests, so it shares the cores with the game's build as an equal; the
# others give way.
(
  scripts/setup.sh --packages web
  scripts/release.sh --web >"$logs/web.log" 2>&1 &
  scripts/setup.sh --packages windows
  nice -n 5 scripts/release.sh --windows >"$logs/windows.log" 2>&1 &
  scripts/setup.sh --packages runners
  wait
) >"$logs/packages.log" 2>&1 &
nice -n 5 scripts/release.sh --deb >"$logs/deb.log" 2>&1 &
scripts/setup.sh build

run_ctest() {
  # Window tests need a display; give them a virtual one when there is none.
  if [[ -z "${DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --test-dir "$1" --output-on-failure --timeout 900 "${@:2}"
  else
    ctest --test-dir "$1" --output-on-failure --timeout 900 "${@:2}"
  fi
}

# The sanitizer build compiles beside the ordinary build's tests, giving way
# to them; its own tests run after them, so that no more real-time tests
# (rounds in a window or a browser) share the two cores than those run with.
nice -n 10 scripts/setup.sh build-sanitize -DSEAHAUL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DSEAHAUL_BENCHMARKS=OFF >"$logs/sanitize.log" 2>&1 &
sanitize_build=$!

# First what needs no web or Windows release, while the releases build; then
# the releases' tests, which would otherwise hold ctest's places waiting for
# them.
status=0
run_ctest build -j 3 -LE '^(web|windows)$' || status=$?
run_ctest build -j 2 -L '^(web|windows)$' || status=$?
if wait "$sanitize_build"; then
  run_ctest build-sanitize -j 2 || status=$?
else
  echo "The sanitizer build failed:"
  tail -n 60 "$logs/sanitize.log"
  status=1
fi
wait || true
exit "$status"
