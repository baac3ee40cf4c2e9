#!/usr/bin/env bash
# Times the Linux program's start-up against the least a GTK 3 program can do
# to show the same popup, on one X display (the current one, or a private Xvfb):
#   dorvane with a launcher of N entries with icons, told to end right after
#   its first painted list (DORVANE_EXIT_AFTER_FIRST_PAINT=1);
#   minimal_popup_gtk, an empty borderless popup of the same size that ends
#   after its first paint.
# The two alternate run by run; the ratio is the median of the rounds' ratios.
# Also gives each one's median peak resident memory.
#
# Usage: bench/startup-linux/run.sh [RUNS] [ENTRIES]
#   RUNS     runs of each, after a warm-up (default 20)
#   ENTRIES  entries of the launcher, each with an icon (default 100)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
runs=${1:-20}
entries=${2:-100}

[ -f build/linux/build.ninja ] || { ./scripts/setup.sh && cmake --preset linux; }
cmake --build --preset linux --target dorvane minimal_popup_gtk -j 2 >/dev/null
dorvane=$root/build/linux/bin/dorvane
minimal=$root/build/linux/bin/minimal_popup_gtk

out=$root/build/bench-linux
mkdir -p "$out"
sample=$out/sample$entries.dvx
[ -f "$sample" ] || ./scripts/make-sample.sh "$sample" "$entries" >/dev/null

. "$root/scripts/lib/display.sh"
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT
start_virtual_display || { echo "bench: no display" >&2; exit 1; }
# Nothing of the user's session takes part: no accessibility bus to register
# with, settings in memory.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

# The popup's size, from dorvane's own window on this display.
"$dorvane" "$sample" >/dev/null 2>&1 &
pid=$!
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Dorvane$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$win")"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
size=("$WIDTH" "$HEIGHT")

export DORVANE_EXIT_AFTER_FIRST_PAINT=1
python3 - "$runs" "$entries" "$dorvane" "$sample" "$minimal" "${size[@]}" <<'PY'
import os, statistics, subprocess, sys, time

runs, entries = int(sys.argv[1]), int(sys.argv[2])
dorvane, sample, minimal, width, height = sys.argv[3:8]
programs = {
    "minimal": [minimal, width, height],
    "dorvane": [dorvane, sample],
}

def run(cmd):
    """Wall time from start to exit, and peak resident memory in KiB."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    took = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("bench: %s ended with %d" % (cmd[0], proc.returncode))
    return took, usage.ru_maxrss

for _ in range(2):  # warm-up, which also proves both paint and end
    for cmd in programs.values():
        run(cmd)
times = {name: [] for name in programs}
rss = {name: [] for name in programs}
ratios = []
names = list(programs)
for i in range(runs):
    took = {}
    # Each takes each place in a round equally often.
    for name in (names if i % 2 == 0 else names[::-1]):
        took[name], peak = run(programs[name])
        times[name].append(took[name])
        rss[name].append(peak)
    ratios.append(took["dorvane"] / took["minimal"])
print("popup size: %sx%s, %d entries, %d runs each" % (width, height, entries, runs))
for name in names:
    print("median %s: %.1f ms, peak RSS %.1f MiB" % (
        name, 1000 * statistics.median(times[name]), statistics.median(rss[name]) / 1024))
print("ratio dorvane / minimal: %.3f" % statistics.median(ratios))
print("RSS dorvane / minimal: %.3f" % (statistics.median(rss["dorvane"]) / statistics.median(rss["minimal"])))
PY
