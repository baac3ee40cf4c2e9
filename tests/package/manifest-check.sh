#!/usr/bin/env bash
# The release's package-manager manifests, made from a zip and an MSI of this
# build as scripts/release.sh makes them, then parsed and checked against the
# files (tests/package/manifest-check.py); a zip changed afterwards must fail
# the check.
# Usage: tests/package/manifest-check.sh BUILD-DIR   (the windows preset's build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
build=$(realpath "$1")
die() { echo "manifest-check: $*" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || die "no project version in $build/CMakeCache.txt"
work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-manifests.XXXXXX")
trap 'rm -rf "$work"' EXIT

bash "$root/scripts/package.sh" --no-build --build-dir "$build" --out "$work" --keep-stage "$work/stage" \
  >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; die "packing failed"; }
zip=$work/dorvane-$version-win64.zip msi=$work/dorvane-$version-win64.msi
python3 "$root/scripts/make-msi.py" --stage "$work/stage" --version "$version" --commit test --epoch 315532800 \
  --actions "$build/bin/dorvane-installer-actions.dll" --icon "$root/app/resources/dorvane.ico" --out "$msi" \
  >/dev/null 2>"$work/wixl.log" || { cat "$work/wixl.log" >&2; die "make-msi failed"; }
product=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }')
base=https://downloads.example.org/dorvane/$version
python3 "$root/scripts/make-manifests.py" --version "$version" --base-url "$base" --zip "$zip" --msi "$msi" \
  --epoch 315532800 --notes "$root/CHANGELOG.md" --out "$work/manifests" >/dev/null || die "make-manifests failed"

python3 "$root/tests/package/manifest-check.py" "$work/manifests" "$zip" "$msi" "$base" "$version" "$product" || exit 1
printf 'x' >>"$zip"
if python3 "$root/tests/package/manifest-check.py" "$work/manifests" "$zip" "$msi" "$base" "$version" "$product" 2>/dev/null; then
  die "the check passed a zip changed after its manifest was made"
fi
