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

# A free display: another run may take the same number at the same moment,
# so a server that does not come up means trying the next one.
for n in $(seq 191 240); do
  [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] || continue
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=:$n; break; fi
  xvfb=
done
[ -n "$xvfb" ] || { echo "on-screen: no free X display" >&2; exit 1; }

wineserver -k >/dev/null 2>&1 || true
"$here/scripts/wine-prefix"
LANG=$WINE_LANG LC_ALL=$WINE_LANG wine "$@"
