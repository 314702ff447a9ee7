#!/usr/bin/env bash
# The simulator built for WebAssembly, run under node, must replay a key
# script exactly as the Linux build does: the same trace, byte for byte, and
# the same "HiScore.dat", for several seeds (scripts/compare-traces.sh).
#
# Usage: web_sim_test.sh LINUX_SIM WEB_SIM_JS REPO REPLAY...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../release/lib.sh"
source "$here/../../scripts/emscripten-env.sh"

linux_sim=$(readlink -f "$1")
web_sim=$(readlink -f "$2")
data=$(readlink -f "$3")
shift 3
[[ -x $linux_sim ]] || fail "no Linux seahaul-sim at $linux_sim"
[[ -f $web_sim ]] || fail "no WebAssembly seahaul-sim at $web_sim"

work=$(mktemp -d /tmp/seahaul-web-sim.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The Japanese font the web page packs as fonts/default.ttf: with none the
# game's font handle would differ from the Linux build's.
font=/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf
install_missing fonts-vlgothic

# Built with NODERAWFS: it sees the real files of the folder it runs in.
cat >"$work/seahaul-sim" <<WRAPPER
#!/usr/bin/env bash
mkdir -p fonts
ln -sf "$font" fonts/default.ttf
exec node "$web_sim" "\$@"
WRAPPER
chmod +x "$work/seahaul-sim"

replays_as_linux "$data" "$linux_sim" "$work/seahaul-sim" "$@" ||
  fail "the WebAssembly simulator does not replay as the Linux one does"
