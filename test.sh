#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest: once in an ordinary build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
scripts/setup.sh build-sanitize -DSEAHAUL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

run_ctest() {
  # Window tests need a display; give them a virtual one when there is none.
  if [[ -z "${DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --test-dir "$1" --output-on-failure -j2 --timeout 900 "${@:2}"
  else
    ctest --test-dir "$1" --output-on-failure -j2 --timeout 900 "${@:2}"
  fi
}

run_ctest build
run_ctest build-sanitize
