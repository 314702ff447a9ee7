# shellcheck shell=bash
# Shared by the release tests: a private X server, the game's window, keys,
# screenshots. Sourced, not run.

SCREEN_CHECK="/usr/bin/python3 $(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/screen_check.py"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=../../scripts/apt.sh
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/apt.sh"

# Another build of seahaul-sim must play as the Linux one: the key scripts
# given and three seeds (4:1, a best score of 1 that any round with points
# beats), their traces and "HiScore.dat" byte for byte.
# Usage: replays_as_linux DATA LINUX_SIM OTHER_SIM [REPLAY...]
replays_as_linux() {
  local data=$1 linux_sim=$2 other_sim=$3 replay
  shift 3
  local replays=()
  for replay in "$@"; do
    replays+=(--replay "$replay")
  done
  "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/compare-traces.sh" \
    --data "$data" --ticks 3000 --seeds "1 4 20240611 4:1" "${replays[@]}" \
    "$linux_sim" "$other_sim" 0
}

# Starts an X server of our own on a free display number, so the screenshots
# never catch another test's window. Sets DISPLAY and XVFB_PID.
start_xvfb() {
  local fifo=$1/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=:$number
}

stop_xvfb() {
  if [[ -n ${XVFB_PID:-} ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

# Waits (up to $2 seconds) for a top-level window named exactly $1 and prints
# its id.
wait_window() {
  local name=$1 limit=$2 id waited=0
  while ((waited < limit * 10)); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1 || true)
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

# Holds a key down for a few ticks of the game, then lets it go, so that the
# game's once-a-tick keyboard read sees it whatever its phase.
press() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.15
    xdotool keyup "$key"
    sleep 0.25
  done
}

screenshot() { # window-id file
  import -silent -window "$1" "$2"
}

# Takes screenshots of window $1 until `screen_check.py $2...` accepts one,
# for at most $3 seconds; the last shot is kept as $4.
wait_screen() {
  local window=$1 check=$2 limit=$3 shot=$4
  shift 4
  local started=$SECONDS
  while true; do
    screenshot "$window" "$shot" 2>/dev/null &&
      $SCREEN_CHECK "$check" "$shot" "$@" 2>"$shot.why" && return 0
    ((SECONDS - started < limit)) || break
    sleep 0.3
  done
  cat "$shot.why" >&2 || true
  return 1
}

# Waits up to $2 seconds for process $1 (a child of this shell) to end and
# sets EXIT_STATUS to its exit status, or to "none" when it did not end.
wait_exit() {
  local pid=$1 limit=$2 started=$SECONDS
  EXIT_STATUS=none
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS - started < limit)) || return 0
    sleep 0.2
  done
  EXIT_STATUS=0
  wait "$pid" || EXIT_STATUS=$?
}
