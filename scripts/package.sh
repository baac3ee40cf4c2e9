#!/usr/bin/env bash
# Builds the Windows release and packs it as build/dist/dorvane-<version>-win64.zip:
# dorvane.exe, every language's catalogue and help document, the read-me, the
# licence and the third-party notices. The version is the project's version in
# the top-level CMakeLists.txt, the same that the program's version resource
# carries.
#
# Usage: scripts/package.sh [--no-build] [--build-dir DIR] [--out DIR] [--check]
#                           [--keep-stage DIR] [--program EXE]
#        scripts/package.sh --check-zip FILE.zip
#        scripts/package.sh --deb [ARGS of scripts/package-deb.sh]
#   --deb         the Linux package instead (scripts/package-deb.sh)
#   --no-build    pack what DIR/bin holds (default build/windows) without building
#   --check       after packing, unpack the zip and check it (as --check-zip)
#   --check-zip   unpack FILE.zip into a folder with blanks in its name and check
#                 that every file is there, and nothing else
#   --keep-stage DIR  keep the packed files, unpacked, in DIR (for the installer)
#   --program EXE     pack EXE as dorvane.exe instead of DIR/bin's (a signed copy)
# The zip's entry times are SOURCE_DATE_EPOCH, by default the commit's time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${1:-}" = "--deb" ]; then
  shift
  exec "$root/scripts/package-deb.sh" "$@"
fi

build=1 build_dir=$root/build/windows out=$root/build/dist check=0 check_zip="" keep_stage="" program=""
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) build=0 ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift ;;
    --out) out=$(realpath -m "$2"); shift ;;
    --check) check=1 ;;
    --check-zip) check_zip=$(realpath -m "$2"); shift ;;
    --keep-stage) keep_stage=$(realpath -m "$2"); shift ;;
    --program) program=$(realpath -m "$2"); shift ;;
    *) echo "package: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

die() { echo "package: $*" >&2; exit 1; }

# The languages that ship: one per catalogue source.
languages=()
for po in "$root"/locale/*.po; do languages+=("$(basename "$po" .po)"); done
[ ${#languages[@]} -gt 0 ] || die "no catalogues in locale/"

# Every file the zip must hold, in the order they are listed.
expected_files() {
  printf '%s\n' dorvane.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt
  for code in "${languages[@]}"; do
    printf '%s\n' "locale/$code/LC_MESSAGES/default.mo" "locale/$code/dorvane.pdf"
  done
}

check_zip_file() {
  local zip=$1 version
  [ -f "$zip" ] || die "$zip does not exist"
  command -v unzip >/dev/null || die "unzip is missing (scripts/setup.sh installs it)"
  version=$(basename "$zip" | sed -n 's/^dorvane-\(.*\)-win64\.zip$/\1/p')
  [ -n "$version" ] || die "$zip is not named dorvane-<version>-win64.zip"

  local tmp dir status=0
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-package.XXXXXX")
  trap 'rm -rf "$tmp"' RETURN
  # A user's folder: blanks in the path, and not the build tree.
  dir="$tmp/Program Files (test)/Dorvane $version"
  mkdir -p "$dir"
  unzip -q "$zip" -d "$dir" || die "cannot unpack $zip"

  diff <(expected_files | sort) <(cd "$dir" && find . -type f | sed 's|^\./||' | sort) >"$tmp/diff" || {
    echo "package: the zip's files differ from the expected ones (< missing, > unexpected):" >&2
    grep '^[<>]' "$tmp/diff" >&2
    status=1
  }
  magic() { head -c "$2" "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n'; }
  [ "$(magic "$dir/dorvane.exe" 2)" = 4d5a ] || { echo "package: dorvane.exe is not a Windows program" >&2; status=1; }
  for code in "${languages[@]}"; do
    local mo="$dir/locale/$code/LC_MESSAGES/default.mo" pdf="$dir/locale/$code/dorvane.pdf"
    [ -f "$mo" ] && [ "$(magic "$mo" 4)" != de120495 ] && { echo "package: $code catalogue is not a .mo file" >&2; status=1; }
    [ -f "$pdf" ] && [ "$(head -c 5 "$pdf")" != "%PDF-" ] && { echo "package: $code help is not a PDF" >&2; status=1; }
  done
  # The zip's name and the program's version resource come from one place.
  if ! python3 - "$dir/dorvane.exe" "$version.0" <<'PY'; then
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if sys.argv[2].encode("utf-16-le") + b"\0\0" in data else 1)
PY
    echo "package: dorvane.exe does not carry the version $version.0 of the zip's name" >&2; status=1
  fi
  grep -q "MIT License" "$dir/LICENSE.txt" 2>/dev/null || { echo "package: LICENSE.txt is not the MIT licence" >&2; status=1; }
  for part in pugixml winpthreads "GCC RUNTIME LIBRARY EXCEPTION"; do
    grep -q "$part" "$dir/THIRD-PARTY-NOTICES.txt" 2>/dev/null || { echo "package: THIRD-PARTY-NOTICES.txt lacks $part" >&2; status=1; }
  done

  # Starting the unpacked program under Wine: languages listed, help found.
  if [ -f "$root/scripts/package-run-check.sh" ]; then
    DORVANE_BUILD_DIR="$build_dir" bash "$root/scripts/package-run-check.sh" "$dir" || status=1
  else
    echo "package: skipped starting the unpacked program (no scripts/package-run-check.sh)"
  fi
  [ $status = 0 ] && echo "package: $zip holds $(expected_files | wc -l) files as expected, unpacked in \"$dir\""
  return $status
}

if [ -n "$check_zip" ]; then
  check_zip_file "$check_zip"
  exit
fi

if [ $build = 1 ]; then
  ./scripts/setup.sh
  [ -f "$build_dir/build.ninja" ] || cmake --preset windows
  # Only what ships; the test programs are not needed for a package.
  cmake --build "$build_dir" --target dorvane dv_locale dv_help -j 2
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || die "no project version in $build_dir/CMakeCache.txt (configure the windows preset first)"
bin=$build_dir/bin
[ -f "$bin/dorvane.exe" ] || die "$bin/dorvane.exe is missing; build the windows preset first"
for code in "${languages[@]}"; do
  for f in "locale/$code/LC_MESSAGES/default.mo" "locale/$code/dorvane.pdf"; do
    [ -f "$bin/$f" ] || die "$bin/$f is missing; build the windows preset first"
  done
done

name=dorvane-$version-win64
stage=$out/$name
rm -rf "$stage"
mkdir -p "$stage"
cp "${program:-$bin/dorvane.exe}" "$stage/dorvane.exe"
for code in "${languages[@]}"; do
  mkdir -p "$stage/locale/$code/LC_MESSAGES"
  cp "$bin/locale/$code/LC_MESSAGES/default.mo" "$stage/locale/$code/LC_MESSAGES/"
  cp "$bin/locale/$code/dorvane.pdf" "$stage/locale/$code/"
done
# Text files with Windows line ends, so every editor shows their lines.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
sed "s/@VERSION@/$version/" dist/README.txt >"$stage/README.txt.lf"
crlf "$stage/README.txt.lf" "$stage/README.txt" && rm "$stage/README.txt.lf"
crlf LICENSE "$stage/LICENSE.txt"
scripts/third-party-notices.sh "$stage/notices.lf"
crlf "$stage/notices.lf" "$stage/THIRD-PARTY-NOTICES.txt" && rm "$stage/notices.lf"

zip=$out/$name.zip
rm -f "$zip"
# The same build packs to the same bytes, whoever packs it and when: entries
# sorted, no extra attributes (owner, extended times), fixed modes, and every
# time the commit's (SOURCE_DATE_EPOCH), written as UTC; a zip cannot hold a
# time before 1980.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}
[ "$epoch" -ge 315532800 ] || epoch=315532800
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec touch -d "@$epoch" {} +
(cd "$stage" && expected_files | LC_ALL=C sort | TZ=UTC zip -q -X -D "$zip" -@)
if [ -n "$keep_stage" ]; then
  rm -rf "$keep_stage" && mv "$stage" "$keep_stage"
fi
rm -rf "$stage"
echo "package: $zip ($(stat -c %s "$zip") bytes)"

if [ $check = 1 ]; then
  check_zip_file "$zip"
fi
