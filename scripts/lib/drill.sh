# Shared start of the store drills: sourced from the repository's root with
# the drill's name and its file's base name, after the caller has taken
# "--wine" off its arguments into wine_mode.
# drill_setup NAME BASENAME: sets checker, work, file, windows (and, under
# Wine, winefile), and cleans up on exit.
. scripts/lib/wine.sh

drill_setup() {
  local name=$1 base=$2
  native=${NATIVE_BIN:-build/linux/bin}
  windows=${WINDOWS_BIN:-build/windows/bin}
  checker="$native/dv_kill_writer"
  [ -x "$checker" ] || { echo "$name: build the linux preset first ($checker)"; exit 2; }
  work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-$name.XXXXXX")
  file="$work/$base.dvx"
  trap drill_cleanup EXIT
  if [ "$wine_mode" = 1 ]; then
    [ -f "$windows/dv_kill_writer.exe" ] || { echo "$name: build the windows preset first"; exit 2; }
    wine_setup || exit 1
    winefile=$(wine_path "$file")
  fi
}

drill_cleanup() {
  [ "$wine_mode" = 1 ] && wine_cleanup
  rm -rf "$work"
}
