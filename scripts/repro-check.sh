#!/usr/bin/env bash
# Checks that a release is reproducible: builds this source tree a second time
# in a fresh copy (another folder, another time, another umask) and compares
# the hashes of what both builds ship.
#   default  dorvane.exe and the zip (what CI checks)
#   --all    also the MSI and the .deb (what the release script checks)
# The first build is the one in --first DIR (default build/windows, and
# build/linux for the .deb); it is packed here as the release packs it.
# Usage: scripts/repro-check.sh [--all] [--first DIR] [--first-linux DIR] [--keep DIR]
#   --keep DIR   keep the second tree and both sets of files in DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
all=0 first=$root/build/windows first_linux=$root/build/linux keep=""
while [ $# -gt 0 ]; do
  case $1 in
    --all) all=1 ;;
    --first) first=$(realpath -m "$2"); shift ;;
    --first-linux) first_linux=$(realpath -m "$2"); shift ;;
    --keep) keep=$(realpath -m "$2"); shift ;;
    *) echo "repro-check: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
die() { echo "repro-check: $*" >&2; exit 1; }

# The commit's time for every date the packages hold, in both builds.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
commit=$(git rev-parse HEAD 2>/dev/null || echo unknown)
if [ -n "$keep" ]; then
  rm -rf "$keep" && mkdir -p "$keep" && work=$keep
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-repro.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
# A path of another length and with a blank, so that no folder name can hide.
copy="$work/second tree/dorvane-source"
mkdir -p "$copy"
# The tree as it is (tracked and untracked, not ignored), and the third-party sources.
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$copy"
cp -r .deps "$copy/"

windows_targets=(dorvane dv_locale dv_help)
[ $all = 1 ] && windows_targets+=(dv_installer_actions)
echo "repro-check: building a second time in \"$copy\""
(cd "$copy" && umask 002 && cmake --preset windows >/dev/null &&
  cmake --build build/windows --target "${windows_targets[@]}" -j 2 >"$work/second-windows.log" 2>&1) ||
  { tail -20 "$work/second-windows.log" >&2; die "the second Windows build failed"; }
cmake --build "$first" --target "${windows_targets[@]}" -j 2 >/dev/null || die "the first Windows build failed"

# Both packed the same way, each by its own tree's scripts.
pack() {  # TREE BUILD OUT
  bash "$1/scripts/package.sh" --no-build --build-dir "$2" --out "$3" --keep-stage "$3/stage" >/dev/null
  cp "$2/bin/dorvane.exe" "$3/"
  if [ $all = 1 ]; then
    local version
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$2/CMakeCache.txt")
    python3 "$1/scripts/make-msi.py" --stage "$3/stage" --version "$version" --commit "$commit" \
      --epoch "$SOURCE_DATE_EPOCH" --actions "$2/bin/dorvane-installer-actions.dll" \
      --icon "$1/app/resources/dorvane.ico" --out "$3/dorvane-$version-win64.msi" >/dev/null 2>"$3/wixl.log"
  fi
  rm -rf "$3/stage"
}
pack "$root" "$first" "$work/first"
pack "$copy" "$copy/build/windows" "$work/second"

if [ $all = 1 ]; then
  (cd "$copy" && umask 002 && cmake --preset linux >/dev/null &&
    cmake --build build/linux --target dorvane dv_locale dv_help dv_linux_docs -j 2 >"$work/second-linux.log" 2>&1) ||
    { tail -20 "$work/second-linux.log" >&2; die "the second Linux build failed"; }
  cmake --build "$first_linux" --target dorvane dv_locale dv_help dv_linux_docs -j 2 >/dev/null || die "the first Linux build failed"
  bash "$root/scripts/package-deb.sh" --no-build --build-dir "$first_linux" >/dev/null
  cp "$first_linux"/dist/dorvane_*.deb "$work/first/"
  bash "$copy/scripts/package-deb.sh" --no-build --build-dir "$copy/build/linux" >/dev/null
  cp "$copy"/build/linux/dist/dorvane_*.deb "$work/second/"
fi

status=0
for f in "$work/first"/*; do
  name=$(basename "$f")
  case $name in *.log) continue ;; esac
  a=$(sha256sum <"$f" | cut -d' ' -f1)
  b=$(sha256sum <"$work/second/$name" 2>/dev/null | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "repro-check: same   $a  $name"
  else
    echo "repro-check: DIFFER $a ${b:-missing}  $name" >&2
    status=1
  fi
done
[ $status = 0 ] && echo "repro-check: two builds in different folders give the same files"
exit $status
