#!/usr/bin/env bash
# The Windows seahaul-sim.exe from the release zip, under Wine, must replay a
# key script exactly as the Linux build does: the same trace, byte for byte,
# and the same "HiScore.dat", for several seeds (scripts/compare-traces.sh).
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
data=$work/unzipped/seahaul

# Wine maps / to drive Z:, so the Unix path of the script works as is.
cat >"$work/seahaul-sim" <<WRAPPER
#!/usr/bin/env bash
exec wine "$data/seahaul-sim.exe" "\$@"
WRAPPER
chmod +x "$work/seahaul-sim"

replays_as_linux "$data" "$linux_sim" "$work/seahaul-sim" "$@" ||
  fail "the Windows simulator does not replay as the Linux one does"
