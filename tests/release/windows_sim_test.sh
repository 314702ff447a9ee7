#!/usr/bin/env bash
# The Windows seahaul-sim.exe from the release zip, under Wine, must replay a
# key script exactly as the Linux build does: the same trace, byte for byte,
# and the same "HiScore.dat", for several seeds.
#
# Usage: windows_sim_test.sh LINUX_SIM ZIP REPLAY...
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sim_compare.sh"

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
# shellcheck disable=SC2034 # read by sim_compare.sh
data=$work/unzipped/seahaul

# Wine maps / to drive Z:, so the Unix path of the script works as is.
run_other_sim() { # folder args...
  (cd "$1" && wine "$data/seahaul-sim.exe" "${@:2}" </dev/null)
}

compare_all "$@"
