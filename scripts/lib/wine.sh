# Sourced by every script that runs Windows programs under Wine, so that they
# all set Wine up the same way:
#
#   wine_setup [--prefix DIR] [--need-display]
#       exports WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES, starts a private
#       virtual X display (Xvfb) when there is no working one, and makes the
#       prefix ready. Without --prefix each run gets a new prefix of its own,
#       removed by wine_cleanup; with it, DIR is made once and kept between runs.
#       With --need-display it fails (status 1) when no display can be had;
#       without, the programs run without one and only windows fail.
#   wine_cleanup
#       ends the prefix's wineserver, the virtual display started here and a
#       prefix made for this run. Call it from the script's EXIT trap.
#   wine_path PATH
#       the Windows name of a Linux path: Wine shows the Linux root as Z:.
#
#   DORVANE_WINEDEBUG   Wine's debug channels, default -all (no output)
#   DORVANE_SCREEN      virtual display size, default 1280x800x24

. "$(dirname "${BASH_SOURCE[0]}")/display.sh"
wine_prefix_is_temporary=0

wine_path() {
  local p
  p=$(realpath -m -s -- "$1")
  printf 'Z:%s' "${p//\//\\}"
}

wine_setup() {
  local prefix="" need_display=0
  while [ $# -gt 0 ]; do
    case $1 in
      --prefix) prefix=$2; shift ;;
      --need-display) need_display=1 ;;
      *) echo "wine_setup: unknown argument $1" >&2; return 2 ;;
    esac
    shift
  done
  if [ -z "$prefix" ]; then
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-wine.XXXXXX") || return 1
    wine_prefix_is_temporary=1
  fi
  export WINEPREFIX=$prefix
  export WINEDEBUG=${DORVANE_WINEDEBUG:--all}
  # No Mono or Gecko download prompts: nothing here needs either.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

  if ! start_virtual_display; then
    if [ $need_display = 1 ]; then
      echo "wine: no X display and no virtual display could be started (is xvfb installed?)" >&2
      return 1
    fi
  fi

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    [ $wine_prefix_is_temporary = 1 ] || echo "wine: making the Wine prefix $WINEPREFIX (once)" >&2
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
  fi
  wineserver -w >/dev/null 2>&1 || true
}

wine_cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  stop_virtual_display
  if [ $wine_prefix_is_temporary = 1 ] && [ -n "${WINEPREFIX:-}" ]; then
    rm -rf "$WINEPREFIX"
    wine_prefix_is_temporary=0
  fi
  return 0
}
