#!/usr/bin/env bash
# Makes a release in one command, into build/release/<version>/:
#   dorvane-<version>-win64.zip     the portable program (signed dorvane.exe inside
#                                   when a certificate is given)
#   dorvane-<version>-win64.msi     the per-user installer (signed likewise)
#   dorvane_<version>_amd64.deb     the Linux package
#   winget/*.yaml, scoop/dorvane.json  package-manager manifests of these files
#   RELEASE-NOTES.md                this version's section of CHANGELOG.md
#   SHA256SUMS                      the hashes of the files above
#   unsigned/ and SHA256SUMS.unsigned  dorvane.exe, the zip and the MSI before
#                                   signing: what anyone rebuilding the commit
#                                   gets, byte for byte
# then builds everything a second time in another folder and checks that the
# unsigned files and the .deb come out the same (scripts/repro-check.sh --all).
#
# Usage: scripts/release.sh --base-url URL [--homepage URL] [--no-repro-check]
#   --base-url URL   where the files will be downloaded from: the manifests
#                    point at URL/<file name> (for a trial, a reserved example
#                    domain such as downloads.example.org under its scheme)
#   --homepage URL   the project's page in the manifests (default: --base-url)
# Signing (see scripts/sign.sh): DORVANE_SIGN_PKCS12 with
# DORVANE_SIGN_PASSWORD_FILE or DORVANE_SIGN_PASSWORD, and DORVANE_TIMESTAMP_URL;
# without a certificate the release is unsigned and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
base_url="" homepage="" repro=1
while [ $# -gt 0 ]; do
  case $1 in
    --base-url) base_url=$2; shift ;;
    --homepage) homepage=$2; shift ;;
    --no-repro-check) repro=0 ;;
    *) echo "release: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
die() { echo "release: $*" >&2; exit 1; }
[ -n "$base_url" ] || die "usage: scripts/release.sh --base-url URL [--homepage URL] [--no-repro-check]"

./scripts/setup.sh
commit=$(git rev-parse HEAD)
export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "release: warning: the work tree has uncommitted changes; this is not a release of $commit alone" >&2

win=$root/build/windows linux=$root/build/linux
[ -f "$win/build.ninja" ] || cmake --preset windows >/dev/null
[ -f "$linux/build.ninja" ] || cmake --preset linux >/dev/null
cmake --build "$win" --target dorvane dv_locale dv_help dv_installer_actions -j 2
cmake --build "$linux" --target dorvane dv_locale dv_help dv_linux_docs -j 2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win/CMakeCache.txt")
[ -n "$version" ] || die "no project version in $win/CMakeCache.txt"

# The release notes: this version's section of the change log, which must be
# the newest one.
notes=$(python3 "$root/scripts/changelog.py" "$root/CHANGELOG.md" "$version") || exit 1

out=$root/build/release/$version
work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$out" && mkdir -p "$out/unsigned"
zip_name=dorvane-$version-win64.zip msi_name=dorvane-$version-win64.msi
make_msi() {  # STAGE OUT
  python3 "$root/scripts/make-msi.py" --stage "$1" --version "$version" --commit "$commit" \
    --epoch "$SOURCE_DATE_EPOCH" --actions "$win/bin/dorvane-installer-actions.dll" \
    --icon "$root/app/resources/dorvane.ico" --out "$2" >/dev/null 2>"$work/wixl.log" ||
    { cat "$work/wixl.log" >&2; die "the installer could not be made"; }
}

# Unsigned: the reproducible files.
cp "$win/bin/dorvane.exe" "$out/unsigned/"
./scripts/package.sh --no-build --build-dir "$win" --out "$out/unsigned" --keep-stage "$work/stage-unsigned" --check
make_msi "$work/stage-unsigned" "$out/unsigned/$msi_name"

# Signed, when there is a certificate: the program before it is packed, the
# installer after it is made.
cp "$win/bin/dorvane.exe" "$work/dorvane.exe"
./scripts/sign.sh "$work/dorvane.exe"
if [ -n "${DORVANE_SIGN_PKCS12:-}" ]; then
  ./scripts/package.sh --no-build --build-dir "$win" --out "$out" --keep-stage "$work/stage-signed" --program "$work/dorvane.exe"
  make_msi "$work/stage-signed" "$out/$msi_name"
  ./scripts/sign.sh "$out/$msi_name"
else
  cp "$out/unsigned/$zip_name" "$out/unsigned/$msi_name" "$out/"
fi

./scripts/package-deb.sh --no-build --build-dir "$linux" --check
cp "$linux"/dist/dorvane_"$version"_*.deb "$out/"
deb_name=$(basename "$(ls "$out"/dorvane_*.deb)")

printf '%s\n' "$notes" >"$out/RELEASE-NOTES.md"
python3 "$root/scripts/make-manifests.py" --version "$version" --base-url "$base_url" ${homepage:+--homepage "$homepage"} \
  --zip "$out/$zip_name" --msi "$out/$msi_name" --epoch "$SOURCE_DATE_EPOCH" --notes "$out/RELEASE-NOTES.md" --out "$out"
(cd "$out" && sha256sum "$zip_name" "$msi_name" "$deb_name" >SHA256SUMS)
(cd "$out/unsigned" && sha256sum dorvane.exe "$zip_name" "$msi_name" >../SHA256SUMS.unsigned)

if [ $repro = 1 ]; then
  ./scripts/repro-check.sh --all --first "$win" --first-linux "$linux" --keep "$work/repro"
  # The second build's files are the ones published as unsigned.
  for f in dorvane.exe "$zip_name" "$msi_name"; do
    cmp -s "$work/repro/second/$f" "$out/unsigned/$f" || die "the rebuilt $f differs from the released unsigned one"
  done
  cmp -s "$work/repro/second/$deb_name" "$out/$deb_name" || die "the rebuilt $deb_name differs from the released one"
fi

echo
echo "release: Dorvane $version ($commit) in $out"
(cd "$out" && for f in "$zip_name" "$msi_name" "$deb_name"; do
   printf '  %-32s %9d bytes  sha256 %s\n' "$f" "$(stat -c %s "$f")" "$(sha256sum <"$f" | cut -d' ' -f1)"
 done)
echo "  manifests: winget/ and scoop/ (files expected at $base_url/)"
