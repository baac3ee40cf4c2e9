#!/usr/bin/env bash
# Makes the Linux package build/linux/dist/dorvane_<version>_<arch>.deb with
# CPack from the linux preset's build (its dependencies from dpkg-shlibdeps),
# and checks it as a distribution would: the desktop file with
# desktop-file-validate, the metainfo with appstreamcli, the package with
# lintian (no errors), and the installed program started once, headless, from
# a scratch root. Its times are SOURCE_DATE_EPOCH, by default the commit's.
# Usage: scripts/package-deb.sh [--no-build] [--build-dir DIR] [--check]
#        scripts/package-deb.sh --check-deb FILE.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=1 build_dir=$root/build/linux check=0 check_deb=""
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) build=0 ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift ;;
    --check) check=1 ;;
    --check-deb) check_deb=$(realpath -m "$2"); shift ;;
    *) echo "package-deb: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

die() { echo "package-deb: $*" >&2; exit 1; }

check_deb_file() {
  local deb=$1 tmp status=0
  [ -f "$deb" ] || die "$deb does not exist"
  for tool in desktop-file-validate appstreamcli lintian dpkg-deb; do
    command -v $tool >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"
  done
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-deb.XXXXXX")
  trap 'rm -rf "$tmp"' RETURN
  # A scratch root: the package's files as dpkg would lay them out.
  local scratch="$tmp/root with blanks"
  dpkg-deb -x "$deb" "$scratch" || die "cannot unpack $deb"

  local desktop="$scratch/usr/share/applications/dorvane.desktop"
  local metainfo="$scratch/usr/share/metainfo/org.dorvane.Dorvane.metainfo.xml"
  [ -f "$desktop" ] || { echo "package-deb: no desktop file" >&2; status=1; }
  [ -f "$metainfo" ] || { echo "package-deb: no metainfo" >&2; status=1; }
  if [ -f "$desktop" ]; then desktop-file-validate "$desktop" || status=1; fi
  if [ -f "$metainfo" ]; then appstreamcli validate --no-net --no-color "$metainfo" || status=1; fi
  for f in usr/bin/dorvane usr/share/icons/hicolor/48x48/apps/dorvane.png \
           usr/share/icons/hicolor/scalable/apps/dorvane.svg usr/share/man/man1/dorvane.1.gz \
           usr/share/doc/dorvane/copyright; do
    [ -f "$scratch/$f" ] || { echo "package-deb: $f is missing" >&2; status=1; }
  done
  for po in "$root"/locale/*.po; do
    local code; code=$(basename "$po" .po)
    [ -f "$scratch/usr/share/dorvane/locale/$code/LC_MESSAGES/default.mo" ] ||
      { echo "package-deb: the $code catalogue is missing" >&2; status=1; }
  done
  # Errors fail; warnings and notes are shown.
  lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'root privileges' || true
  lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "package-deb: lintian found errors" >&2; status=1; }
  dpkg-deb -f "$deb" Depends | grep -q 'libgtk-3-0' || { echo "package-deb: Depends lacks GTK 3" >&2; status=1; }

  # The installed program starts once, headless, on an empty launcher, and
  # ends after painting its list.
  if [ -x "$scratch/usr/bin/dorvane" ]; then
    local launcher="$tmp/First.dvx"
    if ! DORVANE_EXIT_AFTER_FIRST_PAINT=1 timeout 120 bash "$root/tests/gtk/run-under-display.sh" \
         "$scratch/usr/bin/dorvane" "$launcher" >"$tmp/run.log" 2>&1; then
      echo "package-deb: the installed program did not start and paint its list:" >&2
      cat "$tmp/run.log" >&2
      status=1
    fi
  fi
  [ $status = 0 ] && echo "package-deb: $deb passes desktop-file-validate, appstreamcli, lintian and starts"
  return $status
}

if [ -n "$check_deb" ]; then
  check_deb_file "$check_deb"
  exit
fi

if [ $build = 1 ]; then
  ./scripts/setup.sh
  [ -f "$build_dir/build.ninja" ] || cmake --preset linux
  cmake --build "$build_dir" --target dorvane dv_locale dv_help dv_linux_docs -j 2
fi
[ -f "$build_dir/CPackConfig.cmake" ] || die "$build_dir has no CPack configuration (is GTK 3 there?)"
# Every time in the package is the commit's, so that one commit gives one .deb.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}
rm -f "$build_dir"/dist/dorvane_*.deb
# CPack gives the archive's members the modes the umask leaves: a fixed one,
# so that the package is the same whoever builds it.
(cd "$build_dir" && umask 022 && cpack -G DEB >/dev/null) || die "cpack failed"
deb=$(ls "$build_dir"/dist/dorvane_*.deb)
echo "package-deb: $deb ($(stat -c %s "$deb") bytes)"
if [ $check = 1 ]; then
  check_deb_file "$deb"
fi
