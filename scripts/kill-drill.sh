#!/usr/bin/env bash
# Kills a process that adds whole entries (with icons) to a launcher in a
# loop at random moments, N times, and checks after every kill that the file
# exists, loads, that every entry in it is complete or absent, and that it
# holds the last entry the writer reported saved.
# Usage: kill-drill.sh [--wine] N [BUILD_DIR]
#   natively it runs build/linux/bin/dv_kill_writer; with --wine it runs the
#   Windows writer under Wine and checks with the native one.
set -uo pipefail
cd "$(dirname "$0")/.."

wine_mode=0
if [ "${1:-}" = "--wine" ]; then wine_mode=1; shift; fi
n=${1:-100}
. scripts/lib/drill.sh
drill_setup kill-drill Drill

kills=0 missing=0 unloadable=0 torn=0 stale=0 last=0
for i in $(seq 1 "$n"); do
  out="$work/out.txt"
  : > "$out"
  if [ $wine_mode = 1 ]; then
    wine "$windows/dv_kill_writer.exe" write "$winefile" > "$out" 2>/dev/null &
  else
    "$checker" write "$file" > "$out" 2>/dev/null &
  fi
  starter=$!
  # Wait until the writer is saving, then kill it at a random moment: a save of
  # this launcher takes a few milliseconds, so most moments fall inside one.
  for _ in $(seq 1 200); do
    grep -q saved "$out" && break
    sleep 0.05
  done
  sleep "0.$(printf '%03d' $((RANDOM % 400)))"
  # wine runs the program in its own process: the starter is the writer, so
  # only our own writer is killed, never another drill's.
  kill -KILL "$starter" >/dev/null 2>&1
  wait "$starter" 2>/dev/null
  kills=$((kills + 1))
  seen=$(grep -o 'saved [0-9]*' "$out" | tail -n 1 | cut -d' ' -f2)
  seen=${seen:-0}
  [ "$seen" -lt "$last" ] && seen=$last
  if [ ! -f "$file" ]; then
    missing=$((missing + 1))
    echo "kill $i: the file is gone"
    continue
  fi
  got=$("$checker" check "$file" "$seen")
  case $? in
    0) last=$got ;;
    3) torn=$((torn + 1)); echo "kill $i: torn entry ($got)" ;;
    4) stale=$((stale + 1)); echo "kill $i: holds save $got, older than $seen" ;;
    *) unloadable=$((unloadable + 1)); echo "kill $i: $got" ;;
  esac
done
temps=$(find "$work" -maxdepth 1 -name 'Drill.dvx.~tmp-*' | wc -l)
# A writer killed while it held the save lock leaves the lock's file (the
# system has let go of the lock itself): that is no other file.
other=$(find "$work" -maxdepth 1 -type f ! -name 'Drill.dvx' ! -name 'Drill.dvx.~tmp-*' ! -name 'Drill.dvx.~lock' ! -name out.txt | wc -l)
echo "kill-drill: kills $kills, file missing $missing, loads failed $unloadable, torn entries $torn, older than seen $stale, temporaries left $temps, other files $other, newest entry $last"
[ $missing = 0 ] && [ $unloadable = 0 ] && [ $torn = 0 ] && [ $stale = 0 ] && [ "$other" = 0 ]
