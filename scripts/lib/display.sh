# Sourced by every script that shows windows (the tests, the benchmarks, the
# run scripts, Wine), so that a virtual display is started one way only.
#
#   start_virtual_display [--private]
#       keeps a working DISPLAY, else starts Xvfb on a free number and exports
#       DISPLAY; with --private it always starts one of its own. xvfb_pid is
#       its process ("" when none was started). Fails (status 1) when no
#       display can be had.
#   stop_virtual_display
#       ends the display started here, if any. Call it from the EXIT trap.
#   DORVANE_SCREEN      virtual display size, default 1280x800x24
#
# The server is started as a desktop's runs: it never resets. By default Xvfb
# resets whenever its last client leaves, so that every program started on an
# otherwise idle display pays for a fresh server (about 100 ms), and a client
# that connects during the reset is refused. Xvfb says its display number
# once it accepts clients (-displayfd), so nothing waits a fixed time.

xvfb_pid=""

start_virtual_display() {
  if [ "${1:-}" != --private ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  command -v Xvfb >/dev/null 2>&1 || return 1
  local dir number=""
  dir=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-display.XXXXXX") || return 1
  mkfifo "$dir/number"
  Xvfb -displayfd 3 -screen 0 "${DORVANE_SCREEN:-1280x800x24}" -nolisten tcp -noreset \
    3>"$dir/number" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # Blocks until Xvfb writes the number, or reads nothing when it ended.
  read -r number <"$dir/number" || true
  if [ -z "$number" ]; then
    echo "display: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    stop_virtual_display
    rm -rf "$dir"
    return 1
  fi
  rm -rf "$dir"
  export DISPLAY=":$number"
  return 0
}

stop_virtual_display() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" >/dev/null 2>&1
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
  return 0
}
