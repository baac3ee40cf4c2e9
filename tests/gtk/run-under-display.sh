#!/usr/bin/env bash
# Runs a command on a private virtual display inside a private D-Bus session,
# as the GTK front end's tests need on a machine without a desktop:
#   run-under-display.sh COMMAND [ARGS...]
# The display is started as every script starts one (scripts/lib/display.sh):
# it persists between its clients, as a desktop's does, so the tests' helpers
# (the accessibility bus among them) come and go without resetting it. Both
# are gone when the command ends.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: run-under-display.sh COMMAND [ARGS...]" >&2; exit 2; }
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/display.sh"

work=$(mktemp -d)
cleanup() {
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display --private || { echo "run-under-display.sh: no virtual display" >&2; exit 1; }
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
