#!/usr/bin/env bash
# Builds what is missing and runs the Linux (GTK 3) launcher.
# Usage: scripts/run-linux.sh [FILE.dvx]
#
# With a working X display the popup opens there, with the given launcher
# file or the default one ($XDG_DATA_HOME/dorvane/dorvane.dvx). Without a
# display it opens the given file or a small sample launcher of Linux entries
# on a private virtual display (Xvfb), saves a screenshot
# (build/run-linux/screenshot.png) and prints where it is.
#   DORVANE_SCREEN   virtual display size, default 1280x800x24
#   DORVANE_WAIT     seconds to wait for the popup on a virtual display, default 60
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

config=${1:-}
[ -n "$config" ] && config=$(realpath -m "$config")

if [ ! -f build/linux/build.ninja ] || ! pkg-config --exists gtk+-3.0; then
  ./scripts/setup.sh
  cmake --preset linux
fi
cmake --build --preset linux --target dorvane dv_make_launcher -j 2
exe=build/linux/bin/dorvane

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$exe" ${config:+"$config"}
fi

out=build/run-linux
mkdir -p "$out"
if [ -z "$config" ]; then
  config=$root/$out/sample.dvx
  rm -f "$config"
  printf 'hello from the sample launcher\n' >"$out/notes.txt"
  convert -size 32x32 xc:none -fill "#1f2430" -stroke "#59627a" -draw "roundrectangle 2,4 29,27 3,3" \
    -stroke "#5fe08a" -strokewidth 2 -fill none -draw "polyline 7,11 11,15 7,19" -draw "line 14,20 21,20" \
    "$out/console.ico"
  t=$'\t'
  printf '%s\n' \
    "entry${t}Terminal${t}/usr/bin/xterm${t}${t}$HOME${t}$root/$out/console.ico" \
    "entry${t}Home folder${t}$HOME${t}${t}" \
    "separator" \
    "entry${t}Notes${t}$root/$out/notes.txt${t}${t}" \
    "entry${t}Dorvane's read-me${t}$root/README.md${t}${t}" |
    build/linux/bin/dv_make_launcher "$config"
fi

. "$root/scripts/lib/display.sh"
start_virtual_display || { echo "run-linux: no display and no virtual display" >&2; exit 1; }
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  stop_virtual_display
  return 0
}
trap cleanup EXIT
"$exe" "$config" &
app_pid=$!
if ! timeout "${DORVANE_WAIT:-60}" xdotool search --sync --onlyvisible --name '^Dorvane$' >/dev/null; then
  echo "run-linux: the popup did not show" >&2
  exit 1
fi
import -window root "$out/screenshot.png"
echo "$root/$out/screenshot.png"
