#!/usr/bin/env bash
# Runs one Windows program under Wine in a prefix of its own, on the current
# X display or, when there is none, on a private virtual display.
# Usage: wine-run.sh PROGRAM.exe [ARG...]
set -uo pipefail

prefix=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-wine.XXXXXX")
xvfb_pid=""
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1
  rm -rf "$prefix"
}
trap cleanup EXIT

export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

. "$(dirname "$0")/virtual-display.sh"
start_virtual_display || true

wineboot -i >/dev/null 2>&1
wineserver -w >/dev/null 2>&1 || true
wine "$@"
status=$?
exit $status
