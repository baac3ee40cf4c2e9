#!/usr/bin/env bash
# Times Dorvane's start-up against the least a program can do to show the same
# popup, all under Wine in one prefix on one running wineserver:
#   dorvane.exe with a launcher of 100 entries with icons, told to exit right
#   after its first painted list (DORVANE_EXIT_AFTER_FIRST_PAINT=1);
#   minimal_popup.exe, an empty popup of the same size that exits after its
#   first paint;
#   minimal_popup_shell.exe, the same popup also making the shell calls any
#   taskbar launcher makes before its first paint (COM on the user-interface
#   thread, the taskbar identity, the taskbar's position).
# Prints the median wall time of each and the ratios: Dorvane to the empty
# popup (the goal), the shell calls' share, and Dorvane to the popup with them,
# which is what Dorvane's own work costs.
# The three alternate run by run; each ratio is the median of the rounds' ratios.
#
# Usage: bench/startup/run.sh [RUNS] [ENTRIES]
#   RUNS     runs of each, after a warm-up (default 20)
#   ENTRIES  entries of the launcher, each with an icon (default 100)
#   DORVANE_BENCH_WINEPREFIX   the benchmark's own Wine prefix, made once
#                              (default ${XDG_CACHE_HOME:-~/.cache}/dorvane/bench-wineprefix)
#
# The prefix tells Wine not to hand its windows to a window manager. Otherwise,
# on a display without one (Xvfb), Wine waits up to two seconds at every window
# close for a manager to confirm the unmapping; that wait would swamp both
# figures, and a real desktop never shows it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
runs=${1:-20}
entries=${2:-100}

[ -f build/windows/build.ninja ] || { ./scripts/setup.sh && cmake --preset windows; }
cmake --build --preset windows --target dorvane minimal_popup minimal_popup_shell -j 2 >/dev/null
dorvane=$root/build/windows/bin/dorvane.exe
minimal=$root/build/windows/bin/minimal_popup.exe
shell=$root/build/windows/bin/minimal_popup_shell.exe

out=$root/build/bench
mkdir -p "$out"
sample=$out/sample$entries.dvx
[ -f "$sample" ] || ./scripts/make-sample.sh "$sample" "$entries" >/dev/null

. "$root/scripts/lib/wine.sh"
sample_win=$(wine_path "$sample")
export DORVANE_EXIT_AFTER_FIRST_PAINT=1

cleanup() {
  exec 3>&- 2>/dev/null
  [ -n "${keep:-}" ] && rm -f "$keep"
  wine_cleanup
}
trap cleanup EXIT
wine_setup --prefix "${DORVANE_BENCH_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dorvane/bench-wineprefix}" \
  --need-display || exit 1
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w || true
fi
# One wineserver and Wine's desktop (explorer, which also answers the taskbar
# query) stay up for every run, as the shell does on Windows, so neither program
# pays for starting them. Wine ends its desktop once no program is left, so an
# idle command prompt, reading from a pipe that stays open until the end, keeps
# one program there.
wineserver -p
wineboot >/dev/null 2>&1 || true
keep=$out/keep-desktop.fifo
rm -f "$keep"
mkfifo "$keep"
exec 3<>"$keep"
wine cmd <"$keep" >/dev/null 2>&1 &

# Warm-up, which also proves that every program shows its window and exits.
for _ in 1 2; do
  for cmd in "$minimal" "$shell" "$dorvane $sample_win"; do
    # shellcheck disable=SC2086  # the command and its argument are two words
    if ! timeout 60 wine $cmd >/dev/null 2>&1; then
      echo "bench: '$cmd' did not exit cleanly after its first paint" >&2
      exit 1
    fi
  done
done

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The programs alternate, run by run, so that a machine whose speed drifts
# slows all alike, and each takes each place in a round equally often: the
# first run of a round can be slower or faster than the others. Each ratio
# is the median of the rounds' ratios.
: >"$out/minimal.times"
: >"$out/shell.times"
: >"$out/dorvane.times"
: >"$out/ratios"
: >"$out/shell.ratios"
: >"$out/own.ratios"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", a / b }'; }
run_program() {
  case $1 in
    0) wine "$minimal" ;;
    1) wine "$shell" ;;
    2) wine "$dorvane" "$sample_win" ;;
  esac >/dev/null 2>&1
}
for ((i = 0; i < runs; i++)); do
  took=(0 0 0)
  for ((k = 0; k < 3; k++)); do
    j=$(( (i + k) % 3 ))
    t0=$(date +%s%N); run_program "$j"; t1=$(date +%s%N)
    took[j]=$(( t1 - t0 ))
  done
  echo "${took[0]}e-9" >>"$out/minimal.times"
  echo "${took[1]}e-9" >>"$out/shell.times"
  echo "${took[2]}e-9" >>"$out/dorvane.times"
  ratio "${took[2]}" "${took[0]}" >>"$out/ratios"
  ratio "${took[1]}" "${took[0]}" >>"$out/shell.ratios"
  ratio "${took[2]}" "${took[1]}" >>"$out/own.ratios"
done
echo "median minimal_popup.exe: $(ms "$(median <"$out/minimal.times")") ms"
echo "median minimal_popup_shell.exe: $(ms "$(median <"$out/shell.times")") ms"
echo "median dorvane.exe ($entries entries): $(ms "$(median <"$out/dorvane.times")") ms"
echo "ratio dorvane / minimal: $(median <"$out/ratios")"
echo "ratio shell calls / minimal: $(median <"$out/shell.ratios")"
echo "ratio dorvane / minimal with shell calls: $(median <"$out/own.ratios")"
