#!/usr/bin/env bash
# The AppStream metainfo that software centres read, checked with Debian's
# appstreamcli (never the network): the file as written, and as the .deb
# installs it beside the .desktop file its <launchable> names.
#
# Usage: metainfo_test.sh source METAINFO DESKTOP
#        metainfo_test.sh deb DEB METAINFO_NAME
set -euo pipefail
source "$(dirname "$0")/lib.sh"

install_missing appstream

# --strict fails on anything but pedantic hints; those are held to as well.
validate() { # validate|validate-tree path
  local out status=0
  out=$(appstreamcli "$1" --no-net --strict --pedantic --explain "$2" 2>&1) || status=$?
  if ((status != 0)) || grep -q '^[EWIP]:' <<<"$out"; then
    echo "$out" >&2
    fail "appstreamcli $1 $2 has something to say"
  fi
}

# The text of every <tag> in a file, one a line.
tags() { sed -n "s|.*<$1\( [^>]*\)\{0,1\}>\(.*\)</$1>.*|\2|p" "$2"; }

case ${1:-} in
  source)
    metainfo=$2 desktop=$3
    validate validate "$metainfo"
    launchable=$(tags launchable "$metainfo")
    [[ $launchable == "$(basename "$desktop")" ]] ||
      fail "<launchable> names '$launchable', but the menu entry is $(basename "$desktop")"
    # Software centres file the game where the menu does.
    menu=$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
    centre=$(tags category "$metainfo" | sort)
    [[ $menu == "$centre" ]] ||
      fail "categories differ: the .desktop file has ${menu//$'\n'/ }, the metainfo ${centre//$'\n'/ }"
    ;;
  deb)
    deb=$2 name=$3
    [[ -f $deb ]] || fail "no package at $deb"
    listing=$(dpkg-deb -c "$deb")
    grep -Eq " \./usr/share/metainfo/$name\$" <<<"$listing" ||
      fail "the package has no usr/share/metainfo/$name"
    work=$(mktemp -d /tmp/seahaul-metainfo.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    dpkg-deb -x "$deb" "$work"
    # The installed tree: the metainfo with the .desktop file and icon it
    # points at.
    validate validate-tree "$work"
    ;;
  *)
    sed -n '2,/^[^#]/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
echo "metainfo ok"
