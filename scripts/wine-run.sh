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

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":$n" -screen 0 "${DORVANE_SCREEN:-1280x800x24}" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
      DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
      sleep 0.1
    done
    if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then export DISPLAY=":$n"; break; fi
    kill "$xvfb_pid" >/dev/null 2>&1; xvfb_pid=""
  done
fi

wineboot -i >/dev/null 2>&1
wineserver -w >/dev/null 2>&1 || true
wine "$@"
status=$?
exit $status
