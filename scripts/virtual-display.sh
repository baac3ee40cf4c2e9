# Sourced by the scripts that run Windows programs under Wine. When there is no
# working X display, starts a private virtual one (Xvfb), exports DISPLAY and
# leaves its process id in xvfb_pid ("" when none was started or could be).
# The caller kills xvfb_pid when it is done.
xvfb_pid=""
start_virtual_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":$n" -screen 0 "${DORVANE_SCREEN:-1280x800x24}" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
      DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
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
