#!/usr/bin/env bash
# The installed `seahaul` command, in a tree laid out as `cmake --install`
# lays it, with a stand-in for the game that reports where it was started.
#
# Usage: launcher_test.sh LAUNCHER GAME_FROM_BIN DATA_FROM_BIN
#   e.g. launcher_test.sh build/launcher/seahaul ../libexec/seahaul/seahaul ../share/seahaul
set -euo pipefail
source "$(dirname "$0")/lib.sh"

launcher=$(readlink -f "$1")
game_rel=$2
data_rel=$3

work=$(mktemp -d /tmp/seahaul-launcher.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir -p "$prefix/bin"
cp "$launcher" "$prefix/bin/seahaul"
game=$prefix/bin/$game_rel
data=$(mkdir -p "$prefix/bin/$data_rel" && readlink -f "$prefix/bin/$data_rel")
mkdir -p "$(dirname "$game")" "$data/Image" "$data/Music"
cat >"$game" <<'EOF'
#!/bin/sh
echo "cwd=$(pwd)"
echo "args=$*"
EOF
chmod +x "$game"

expect_folder() { # output folder
  grep -qx "cwd=$2" <<<"$1" || fail "the game ran in ${1#cwd=}, not $2"
  for name in Image Music; do
    [[ -L $2/$name ]] || fail "$2/$name is not a link"
    [[ $(readlink "$2/$name") == "$data/$name" ]] ||
      fail "$2/$name points to $(readlink "$2/$name"), not $data/$name"
  done
}

# XDG_DATA_HOME decides, and arguments go through to the game.
out=$(HOME=$work/home XDG_DATA_HOME=$work/xdg "$prefix/bin/seahaul" --an argument)
expect_folder "$out" "$work/xdg/seahaul"
grep -qx "args=--an argument" <<<"$out" || fail "arguments lost: $out"
[[ ! -e $work/home ]] || fail "HOME was touched though XDG_DATA_HOME was set"

# Without it, or with a relative one (which XDG says to ignore), HOME does.
out=$(env -u XDG_DATA_HOME HOME=$work/home "$prefix/bin/seahaul")
expect_folder "$out" "$work/home/.local/share/seahaul"
out=$(cd "$work" && HOME=$work/home2 XDG_DATA_HOME=relative "$prefix/bin/seahaul")
expect_folder "$out" "$work/home2/.local/share/seahaul"
[[ ! -e $work/relative ]] || fail "a relative XDG_DATA_HOME was used"

# Links left by an older install are pointed at this one; the player's best
# score stays.
folder=$work/xdg/seahaul
ln -sfn /nonexistent/Image "$folder/Image"
rm "$folder/Music"
printf '\x01\x02\x03\x04' >"$folder/HiScore.dat"
out=$(HOME=$work/home XDG_DATA_HOME=$work/xdg "$prefix/bin/seahaul")
expect_folder "$out" "$folder"
[[ $(od -An -tx1 "$folder/HiScore.dat" | tr -d ' ') == 01020304 ]] ||
  fail "HiScore.dat was changed"

# Started through a link of its own (as from a menu or ~/bin), it still finds
# its tree.
ln -s "$prefix/bin/seahaul" "$work/seahaul-link"
out=$(HOME=$work/home XDG_DATA_HOME=$work/xdg3 "$work/seahaul-link")
expect_folder "$out" "$work/xdg3/seahaul"

echo "launcher ok"
