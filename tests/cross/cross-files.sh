#!/usr/bin/env bash
# A launcher file written on one system reads the same on the other: the
# native tool and the Windows one (under Wine) each write a launcher through
# the program's model, and each reads both back. Every reading must give the
# rows the input describes, written out here by hand.
# Usage: cross-files.sh NATIVE_TOOL WINDOWS_TOOL.exe
#   the tools are dv_make_launcher of the linux and the windows build.
#   Exits 77 (skipped) when the native build is not there.
set -uo pipefail
native=$1 windows=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ ! -x "$native" ]; then
  echo "cross-files: $native is missing (build the linux preset first); skipped"
  exit 77
fi
. "$root/scripts/lib/wine.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-cross.XXXXXX")
trap 'wine_cleanup; rm -rf "$work"' EXIT
wine_setup || exit 1

icon=$root/app/resources/dorvane.ico
t=$'\t'
# The rows, once with the icon's Linux path and once with its Windows one.
rows() {
  printf '%s\n' \
    "entry${t}Überblick – 日本語 ✓${t}/usr/bin/xterm${t}-title 'two words' \"x  y\" &amp; <b>${t}/home/anna" \
    "separator" \
    "entry${t}Notes${t}C:\\Users\\Anna\\Documents\\notes.txt${t}${t}C:\\Users\\Anna" \
    "entry${t}Web${t}https://example.org/?a=1&b=2${t}${t}${t}$1"
}
size=$(stat -c %s "$icon")
digest=$(python3 - "$icon" <<'PY'
import sys
h = 0xcbf29ce484222325
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
print("%016x" % h)
PY
)
empty=cbf29ce484222325
expected=$(printf '%s\n' \
  "entry${t}Überblick – 日本語 ✓${t}/usr/bin/xterm${t}-title 'two words' \"x  y\" &amp; <b>${t}/home/anna${t}0${t}$empty" \
  "separator" \
  "entry${t}Notes${t}C:\\Users\\Anna\\Documents\\notes.txt${t}${t}C:\\Users\\Anna${t}0${t}$empty" \
  "entry${t}Web${t}https://example.org/?a=1&b=2${t}${t}${t}$size${t}$digest")

status=0
check() {  # check WHO-READ WHO-WROTE OUTPUT
  if [ "$3" = "$expected" ]; then
    echo "ok: written by $2, read by $1"
  else
    echo "cross-files: written by $2, read by $1, the rows differ:"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$3") | sed 's/^/  /'
    status=1
  fi
}

rows "$icon" | "$native" "$work/linux.dvx" || { echo "cross-files: the native tool could not write"; exit 1; }
rows "$(wine_path "$icon")" | wine "$windows" "$(wine_path "$work/windows.dvx")" ||
  { echo "cross-files: the Windows tool could not write"; exit 1; }
for file in linux windows; do
  check linux "$file" "$("$native" --dump "$work/$file.dvx")"
  check windows "$file" "$(wine "$windows" --dump "$(wine_path "$work/$file.dvx")")"
done
exit $status
