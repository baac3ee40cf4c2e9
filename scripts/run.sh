#!/usr/bin/env bash
# Builds what is missing and runs the launcher under Wine.
# Usage: scripts/run.sh [FILE.dvx]
#
# With a working X display the popup opens there, with the given launcher file
# or, without one, with the program's own default file in the Wine prefix.
# Without a display it runs on a private virtual display (Xvfb), with the given
# file or a small sample launcher, waits for the popup, saves a screenshot and
# prints where it is.
#
# The Wine prefix is kept between runs (created once, which takes a while):
#   DORVANE_WINEPREFIX   default ${XDG_CACHE_HOME:-~/.cache}/dorvane/wineprefix
#   DORVANE_SCREEN       virtual display size, default 1280x800x24 (scripts/lib/wine.sh)
#   DORVANE_WAIT         seconds to wait for the popup on a virtual display, default 60
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

config=${1:-}
if [ -n "$config" ]; then
  [ -f "$config" ] || echo "run: $config does not exist yet; the launcher will create it" >&2
  config=$(realpath -m "$config")
fi

exe=build/windows/bin/dorvane.exe
if [ ! -f build/windows/build.ninja ] || [ ! -f "$exe" ]; then
  ./scripts/setup.sh
  [ -f build/windows/build.ninja ] || cmake --preset windows
fi
# An up-to-date program builds in a moment; after a change it is rebuilt.
if ! cmake --build --preset windows --target dorvane -j 2; then
  echo "run: could not build $exe" >&2
  exit 1
fi

. "$root/scripts/lib/wine.sh"
prefix=${DORVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dorvane/wineprefix}

headless=0
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then headless=1; fi

app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  # The prefix's wineserver was started on the virtual display, which goes now;
  # on the user's own display it keeps running, as a desktop's would.
  [ $headless = 1 ] && wine_cleanup
  return 0
}
trap cleanup EXIT
wine_setup --prefix "$prefix" --need-display || exit 1

if [ $headless = 0 ]; then
  if [ -n "$config" ]; then
    exec wine "$exe" "$(wine_path "$config")"
  fi
  exec wine "$exe"
fi

# --- virtual display: run, wait for the popup, take a picture ----------------
out=build/run
mkdir -p "$out"
if [ -z "$config" ]; then
  config=$root/$out/sample.dvx
  ./scripts/make-sample.sh "$config" >/dev/null
fi
# Bring up Wine's desktop first: starting it puts the pointer in the middle of
# the screen, which would undo the move below.
wineserver -p
wineboot >/dev/null 2>&1 || true
# Put the pointer where a pinned taskbar button would be, so the popup opens
# above it rather than in the middle of the screen.
read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
xdotool mousemove 200 $((height - 20))

wine "$exe" "$(wine_path "$config")" >"$out/dorvane.log" 2>&1 &
app_pid=$!

window=""
deadline=$((SECONDS + ${DORVANE_WAIT:-60}))
while [ $SECONDS -lt $deadline ]; do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "run: dorvane.exe ended before its window showed; see $out/dorvane.log" >&2
    exit 1
  fi
  window=$(xdotool search --onlyvisible --name '^Dorvane$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.3
done
if [ -z "$window" ]; then
  echo "run: no Dorvane window within ${DORVANE_WAIT:-60} s; see $out/dorvane.log" >&2
  exit 1
fi
sleep 1  # let it paint its rows
shot=$root/$out/screenshot.png
import -window root "$shot"
geometry=$(xdotool getwindowgeometry --shell "$window")
field() { sed -n "s/^$1=//p" <<<"$geometry"; }
echo "run: window at $(field X),$(field Y) size $(field WIDTH)x$(field HEIGHT) on a ${width}x${height} virtual display"
echo "run: launcher file $config"
echo "run: screenshot $shot"
