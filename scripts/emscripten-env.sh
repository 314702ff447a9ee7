# shellcheck shell=bash
# Makes Debian's emscripten usable from the scripts and tests. Sourced.
#
# Its JavaScript helpers find their modules (acorn and friends) only through
# NODE_PATH when the machine's node is not Debian's own; and Node 20's
# built-in fetch trips the loader of what it builds ("Failed to parse URL").
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
export NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--no-experimental-fetch"
