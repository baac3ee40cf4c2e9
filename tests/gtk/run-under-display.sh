#!/usr/bin/env bash
# Runs a command on a private virtual display (Xvfb) inside a private D-Bus
# session, as the GTK front end's tests need on a machine without a desktop:
#   run-under-display.sh COMMAND [ARGS...]
# Xvfb reports its display number once it accepts clients (-displayfd), so
# nothing waits for a fixed time. Both are gone when the command ends.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: run-under-display.sh COMMAND [ARGS...]" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${DORVANE_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
# -noreset: by default the server resets whenever its last client leaves, and
# a client that connects meanwhile is refused; the tests' helpers (the
# accessibility bus among them) come and go just as the program starts.
# Blocks until Xvfb writes the number, or reads nothing when it failed to start.
read -r number <"$work/display" || true
if [ -z "${number:-}" ]; then
  echo "run-under-display.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
# The tests' settings stay in memory, never in the user's.
export GSETTINGS_BACKEND=memory
# A home of the run's own: nothing of the user's desktop takes part.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
set +e
dbus-run-session -- "$@"
status=$?
set -e
exit $status
