#!/usr/bin/env bash
# Times the Linux program's start-up as a desktop runs it, against the least a
# GTK 3 program can do to show the same popup:
#   dorvane with a launcher of N entries with icons, told to end right after
#   its first painted list (DORVANE_EXIT_AFTER_FIRST_PAINT=1);
#   text: a borderless popup of the same size showing one line of text, so
#   that it loads the fonts (the floor the goals are set against);
#   empty: the same popup drawing nothing.
# On one X display that persists between its clients (the current one, or a
# private Xvfb started with -noreset, as every display of ours is), in two
# sessions:
#   bus: a session bus with the accessibility bus up (its launcher started at
#     once, as a desktop session starts it) and GSettings in dconf, holding a
#     dark colour scheme that the dconf service wrote;
#   no bus: no session bus at all, none to autolaunch, no accessibility bus.
# The programs alternate run by run; a ratio is the median of the rounds'
# ratios. Each one's median wall and CPU time and peak resident memory too.
#
# Usage: bench/startup-linux/run.sh [RUNS] [ENTRIES...]
#   RUNS     runs of each, after a warm-up (default 20)
#   ENTRIES  launcher sizes, entries each with an icon (default: 100 1000)
#   DORVANE_BENCH_SESSIONS  which sessions, default "nobus bus"
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
runs=${1:-20}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1000)

[ -f build/linux/build.ninja ] || { ./scripts/setup.sh && cmake --preset linux; }
cmake --build --preset linux --target dorvane minimal_popup_gtk -j 2 >/dev/null
dorvane=$root/build/linux/bin/dorvane
minimal=$root/build/linux/bin/minimal_popup_gtk

out=$root/build/bench-linux
mkdir -p "$out"
for n in "${sizes[@]}"; do
  [ -f "$out/sample$n.dvx" ] || ./scripts/make-sample.sh "$out/sample$n.dvx" "$n" >/dev/null
done

. "$root/scripts/lib/display.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-bench.XXXXXX")
trap 'stop_virtual_display; rm -rf "$work"' EXIT
start_virtual_display || { echo "bench: no display" >&2; exit 1; }
# The benchmark's own settings and runtime folder: the user's stay untouched.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset GSETTINGS_BACKEND NO_AT_BRIDGE DBUS_SESSION_BUS_ADDRESS

# One session's figures, for every launcher size.
measure() {
  local n win
  for n in "${sizes[@]}"; do
    # The popup's size, from dorvane's own window on this display.
    "$dorvane" "$out/sample$n.dvx" >/dev/null 2>&1 &
    local pid=$!
    win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Dorvane$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    echo "$n entries, popup ${WIDTH}x${HEIGHT}, $runs runs each:"
    DORVANE_EXIT_AFTER_FIRST_PAINT=1 python3 "$root/bench/startup-linux/alternate.py" "$runs" text,empty \
      "empty=$minimal $WIDTH $HEIGHT" "text=$minimal --text $WIDTH $HEIGHT" "dorvane=$dorvane $out/sample$n.dvx"
  done
}

for session in ${DORVANE_BENCH_SESSIONS:-nobus bus}; do
  case $session in
    nobus)
      echo "== no session bus"
      measure
      ;;
    bus)
      echo "== session bus, accessibility bus, settings in dconf"
      export -f measure
      export runs dorvane minimal out root
      export BENCH_SIZES="${sizes[*]}"
      dbus-run-session -- bash -c '
        set -euo pipefail
        read -r -a sizes <<<"$BENCH_SIZES"
        /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
        # The dconf service writes the setting, as a desktop has it.
        gsettings set org.gnome.desktop.interface color-scheme prefer-dark
        # Up once the bus answers for its name.
        for _ in $(seq 1 100); do
          dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
          sleep 0.1
        done
        measure'
      ;;
  esac
done
