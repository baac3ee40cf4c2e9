# Sourced by the scripts that show windows: a private virtual X display when
# there is no working one.
#
#   start_virtual_display
#       keeps a working DISPLAY, else starts Xvfb on a free number and exports
#       DISPLAY; xvfb_pid is its process ("" when none was started), for the
#       caller to end. Fails (status 1) when no display can be had.
#   DORVANE_SCREEN      virtual display size, default 1280x800x24

xvfb_pid=""

start_virtual_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":$n" -screen 0 "${DORVANE_SCREEN:-1280x800x24}" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    # Xvfb takes a moment to accept clients; it is asked, not waited for blindly.
    for _ in $(seq 1 50); do
      DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" >/dev/null 2>&1
    xvfb_pid=""
  done
  return 1
}

