#!/usr/bin/env bash
# Starts an unpacked release under Wine and checks what a user would meet:
#  - the program asks the locale folder beside it for its languages, and every
#    language the zip ships is listed (and nothing else), each with its own help
#    document in place. This is asked through the program's own functions by a
#    small probe built with them (tests/package/help_probe.cpp), since the
#    program itself offers no way to print what it finds;
#  - the unpacked dorvane.exe itself starts from that folder, in every shipped
#    language as a launcher's stored choice, shows its list and ends cleanly
#    (DORVANE_EXIT_AFTER_FIRST_PAINT=1), and writes nothing to the launcher file.
# Usage: scripts/package-run-check.sh UNPACKED-FOLDER
#   DORVANE_BUILD_DIR   the Windows build that holds the probe, default build/windows
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] && [ -d "$1" ] || { echo "usage: $0 UNPACKED-FOLDER" >&2; exit 2; }
dir=$(realpath "$1")
exe=$dir/dorvane.exe
build_dir=${DORVANE_BUILD_DIR:-$root/build/windows}
probe=$build_dir/bin/dv_help_probe.exe
fail() { echo "package-run-check: $*" >&2; status=1; }
status=0

[ -f "$exe" ] || { echo "package-run-check: $exe is missing" >&2; exit 1; }
if [ ! -f "$probe" ]; then
  cmake --build "$build_dir" --target dv_help_probe -j 2 >/dev/null || { echo "package-run-check: cannot build $probe" >&2; exit 1; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-runcheck.XXXXXX")
. "$root/scripts/lib/wine.sh"
cleanup() {
  wine_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
wine_setup --need-display || exit 1

# The languages the zip ships: its locale folders.
shipped=$(cd "$dir/locale" && ls -1 | sort)
[ -n "$shipped" ] || fail "the release has no languages"

# What the program finds there.
wine "$probe" "$(wine_path "$exe")" >"$work/probe.out" 2>"$work/probe.err" || fail "the probe reports a language without help: $(cat "$work/probe.err")"
tr -d '\r' <"$work/probe.out" >"$work/probe.txt"
listed=$(cut -f1 "$work/probe.txt" | sort)
[ "$listed" = "$(tr 'A-Z' 'a-z' <<<"$shipped")" ] || fail "languages listed: $(echo $listed); shipped: $(echo $shipped)"
win_dir=$(wine_path "$dir")
while IFS=$'\t' read -r code document; do
  # Each language's own document, not the English fall-back.
  [ "$document" = "$win_dir\\locale\\$code\\dorvane.pdf" ] || fail "help of $code resolves to $document"
done <"$work/probe.txt"

# The program itself, once per language.
for code in $shipped; do
  launcher="$work/Launcher $code.dvx"
  printf '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<Configuration>\r\n<Options type="section"><language type="text">%s</language></Options>\r\n</Configuration>\r\n' "$code" >"$launcher"
  cp "$launcher" "$work/before"
  DORVANE_EXIT_AFTER_FIRST_PAINT=1 timeout 120 wine "$exe" "$(wine_path "$launcher")" >/dev/null 2>&1
  rc=$?
  [ $rc -eq 0 ] || fail "dorvane.exe in $code ended with $rc"
  cmp -s "$launcher" "$work/before" || fail "dorvane.exe in $code changed its launcher file at start"
done

if [ $status = 0 ]; then
  echo "package-run-check: $(wc -l <"$work/probe.txt") languages listed, each with its help; dorvane.exe started and ended in each"
fi
exit $status
