#!/usr/bin/env bash
# Runs one Windows test executable on an Xvfb screen of the given size of its
# own, under a Wine prefix of its own (created on first use): a wineserver
# keeps the display it started with, so another screen needs another prefix.
#   tests/ui/on-screen.sh WIDTHxHEIGHT PREFIX EXE [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
size=$1 prefix=$2
shift 2
export WINEPREFIX=$prefix
source "$here/scripts/env.sh"

xvfb=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" >/dev/null 2>&1 || true; wait "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it when it is ready
# (runs started side by side would otherwise race for the same number).
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 300); do [ -s "$number" ] && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
display=$(tr -dc 0-9 <"$number")
rm -f "$number"
[ -n "$display" ] || { echo "on-screen: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

wineserver -k >/dev/null 2>&1 || true
"$here/scripts/wine-prefix"
LANG=$WINE_LANG LC_ALL=$WINE_LANG wine "$@"
