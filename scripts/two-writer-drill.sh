#!/usr/bin/env bash
# Two processes add entries to one launcher in a tight loop, COUNT each, with
# the same planned keys, so that their saves meet all the time. Afterwards
# every entry either writer reported saved must be in the file, complete.
# Usage: two-writer-drill.sh [--wine] COUNT
#   natively it runs build/linux/bin/dv_kill_writer twice; with --wine it runs
#   the Windows writer twice under one Wine prefix and checks with the native one.
set -uo pipefail
cd "$(dirname "$0")/.."

wine_mode=0
if [ "${1:-}" = "--wine" ]; then wine_mode=1; shift; fi
count=${1:-200}
. scripts/lib/drill.sh
drill_setup two-writer-drill Race

# The file exists before either starts, so that neither creates it.
"$checker" race "$file" X 0 >/dev/null 2>&1
pids=()
for who in A B; do
  if [ $wine_mode = 1 ]; then
    wine "$windows/dv_kill_writer.exe" race "$winefile" "$who" "$count" > "$work/$who.out" 2>/dev/null &
  else
    "$checker" race "$file" "$who" "$count" > "$work/$who.out" 2>/dev/null &
  fi
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

"$checker" race-check "$file" "$work/A.out" "$work/B.out"
status=$?
grep -h '^failed' "$work/A.out" "$work/B.out" | head -n 3
echo "two-writer-drill: count $count each, $([ $status = 0 ] && echo 'nothing acknowledged is missing' || echo "FAILED ($status)")"
exit $status
