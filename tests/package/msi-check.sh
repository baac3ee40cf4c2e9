#!/usr/bin/env bash
# The per-user installer under Wine, as a user meets it:
#  - the package asks for no administrator (per-user scope, no elevation in
#    its summary) and installs into %LOCALAPPDATA%\Programs\Dorvane exactly
#    the zip's files;
#  - an MSI of a lower version installed first is upgraded in place: one
#    product of the upgrade code is left, the new one;
#  - the Start menu shortcut starts the installed dorvane.exe and carries the
#    default launcher's taskbar ID (read through the link's IPropertyStore,
#    or, where the system's link object cannot read it, from the file's
#    property store block), computed here independently of the program;
#  - Apps & features has its entry: name, version, publisher, icon, size;
#  - the installed program starts and paints its list;
#  - msiexec /x removes the program's files and shortcut and leaves the
#    user's launcher files and their icons, wherever they are.
# Usage: tests/package/msi-check.sh BUILD-DIR   (the windows preset's build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
build=$(realpath "$1")
here=$root/tests/package
status=0
fail() { echo "msi-check: $*" >&2; status=1; }
die() { echo "msi-check: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || die "no project version in $build/CMakeCache.txt"
lower=0.0.1
[ "$(printf '%s\n' "$lower" "$version" | sort -V | head -n1)" = "$lower" ] && [ "$lower" != "$version" ] ||
  die "the project version $version is not above $lower, the upgrade's starting point"
actions=$build/bin/dorvane-installer-actions.dll
probe=$build/bin/dv_install_probe.exe
for f in "$actions" "$probe" "$build/bin/dorvane.exe"; do [ -f "$f" ] || die "$f is missing; build it first"; done

work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-msi.XXXXXX")
. "$root/scripts/lib/wine.sh"
trap 'wine_cleanup; rm -rf "$work"' EXIT

# The zip's files, then one MSI of this version and one of a lower one.
bash "$root/scripts/package.sh" --no-build --build-dir "$build" --out "$work/dist" --keep-stage "$work/stage" \
  >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; die "packing failed"; }
epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
make_msi() {
  python3 "$root/scripts/make-msi.py" --stage "$work/stage" --version "$1" --commit test --epoch "$epoch" \
    --actions "$actions" --icon "$root/app/resources/dorvane.ico" --out "$2" >/dev/null 2>"$work/wixl.log" ||
    { cat "$work/wixl.log" >&2; die "make-msi failed for $1"; }
}
msi=$work/dorvane-$version-win64.msi old=$work/dorvane-$lower-win64.msi
make_msi "$version" "$msi"
make_msi "$lower" "$old"
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v k="$2" '$1 == k { print $2 }'; }
product=$(property "$msi" ProductCode) upgrade=$(property "$msi" UpgradeCode)
[ "$product" != "$(property "$old" ProductCode)" ] || fail "two versions share the ProductCode $product"
[ "$upgrade" = "$(property "$old" UpgradeCode)" ] || fail "the two versions have different upgrade codes"
[ -z "$(property "$msi" ALLUSERS)" ] || fail "the package sets ALLUSERS: it would install for every user"
# Word count 10: compressed (2) and no elevation needed (8).
words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
[ $(( words & 8 )) = 8 ] || fail "the package's summary asks for elevation (word count $words)"

wine_setup --need-display || exit 1
run() { wine "$@" 2>>"$work/wine.log" | tr -d '\r'; return "${PIPESTATUS[0]}"; }
unix() { local p=${1//\\//}; printf '%s/drive_c%s' "$WINEPREFIX" "${p#[Cc]:}"; }

folders=$(run "$probe" folders) || die "the probe cannot name the user's folders"
local_win=$(awk -F'\t' '$1 == "localappdata" { print $2 }' <<<"$folders")
programs_win=$(awk -F'\t' '$1 == "programs" { print $2 }' <<<"$folders")
local_dir=$(unix "$local_win")
install_dir=$local_dir/Programs/Dorvane
link=$(unix "$programs_win")/Dorvane.lnk

# The lower version first, then this one over it.
run msiexec /i "$(wine_path "$old")" /qn /l*v "$(wine_path "$work/install-old.log")" >/dev/null ||
  die "installing version $lower failed (log: install-old.log)"
[ -f "$install_dir/dorvane.exe" ] || fail "version $lower put no dorvane.exe into $install_dir"
run msiexec /i "$(wine_path "$msi")" /qn /l*v "$(wine_path "$work/install.log")" >/dev/null ||
  { iconv -f UTF-16LE -t UTF-8 "$work/install.log" 2>/dev/null | grep -i "dorvane:\|error" >&2; die "installing version $version over $lower failed"; }
info=$(run "$probe" related "$upgrade")
related=$(awk -F'\t' '$1 == "product" { print $2 "\t" $3 }' <<<"$info")
[ "$related" = "$product"$'\t'"$version" ] ||
  fail "after the upgrade, the installed products of the upgrade code are: ${related:-none}; expected $product $version alone"

# The installed files are the zip's, byte for byte, and nothing else.
diff -r "$work/stage" "$install_dir" >"$work/files.diff" || { fail "installed files differ from the zip's:"; cat "$work/files.diff" >&2; }

# The shortcut: target and taskbar ID.
if [ -f "$link" ]; then
  shortcut=$(run "$probe" shortcut "$(wine_path "$link")") || fail "the shortcut cannot be read"
  target=$(awk -F'\t' '$1 == "target" { print $2 }' <<<"$shortcut")
  [ "${target,,}" = "${local_win,,}\\programs\\dorvane\\dorvane.exe" ] || fail "the shortcut starts $target"
  want=$(python3 "$here/link_identity.py" expected "$local_win\\dorvane.dvx")
  id=$(awk -F'\t' '$1 == "id" { print $2 }' <<<"$shortcut")
  how="its IPropertyStore"
  if [ -z "$id" ]; then
    # Wine's link object neither keeps nor reads the property store.
    id=$(python3 "$here/link_identity.py" read "$link")
    how="the file's property store block ($(awk -F'\t' '$1 == "id-unreadable" { print "IPropertyStore: " $2 }' <<<"$shortcut"))"
  fi
  [ "$id" = "$want" ] || fail "the shortcut's taskbar ID is '${id}', read through $how; expected $want"
else
  fail "no Start menu shortcut at $link"
fi

# Apps & features: what Windows Installer registered for the product.
arp=$(run reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" 2>/dev/null ||
      run reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product")
for pair in "DisplayName=Dorvane" "DisplayVersion=$version" "Publisher=Dorvane developers"; do
  grep -Eq "^\s+${pair%%=*}\s+REG_SZ\s+${pair#*=}\s*$" <<<"$arp" || fail "Apps & features lacks ${pair%%=*} ${pair#*=}"
done
# The icon Apps & features shows for an installed MSI is the product's icon,
# kept by Windows Installer: it must be the program's.
icon=$(awk -F'\t' '$1 == "icon" { print $2 }' <<<"$info")
if [ -z "$icon" ] || ! cmp -s "$(unix "$icon")" "$root/app/resources/dorvane.ico"; then
  fail "the product's icon is '${icon}', not the program's icon"
fi
# The size in kilobytes: Windows Installer writes EstimatedSize from its own
# costing, Wine only the package's ARPSIZE as Size.
kb=$(( ($(find "$work/stage" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') + 1023) / 1024 ))
size=$(awk '$1 == "EstimatedSize" && $3 != "0x0" { print $3 } $1 == "Size" && $3 ~ /^[0-9]+$/ { print $3 }' <<<"$arp" | head -n1)
[ -n "$size" ] && size=$(( size ))
[ -n "$size" ] && [ "$size" -ge $(( kb - 4 )) ] && [ "$size" -le $(( kb + 4 )) ] ||
  fail "Apps & features gives the size ${size:-none} KB; the files take $kb KB"

# The installed program starts as the shortcut starts it, on the default launcher.
DORVANE_EXIT_AFTER_FIRST_PAINT=1 timeout 120 wine "$install_dir/dorvane.exe" >/dev/null 2>&1 ||
  fail "the installed dorvane.exe did not start and paint its list"

# The user's files, made while it is installed: the default launcher and its
# icon beside the application data, and another one kept in the program's
# own folder.
keep=("$local_dir/dorvane.dvx" "$local_dir/dorvane.ico" "$install_dir/Work.dvx" "$install_dir/Work.ico")
for f in "${keep[@]}"; do printf '<?xml version="1.0"?><Configuration/><!-- %s -->\n' "$f" >"$f"; done
sha256sum "${keep[@]}" >"$work/kept.sha256"

run msiexec /x "$(wine_path "$msi")" /qn /l*v "$(wine_path "$work/remove.log")" >/dev/null || fail "msiexec /x failed"
[ -z "$(run "$probe" related "$upgrade" | grep '^product')" ] || fail "a product of the upgrade code is still installed"
[ ! -e "$link" ] || fail "the shortcut is still there after uninstall"
left=$(cd "$install_dir" 2>/dev/null && find . -type f | sed 's|^\./||' | sort | paste -sd' ')
[ "$left" = "Work.dvx Work.ico" ] || fail "after uninstall the program folder holds: ${left:-nothing}; expected the user's Work.dvx and Work.ico"
sha256sum --quiet -c "$work/kept.sha256" || fail "uninstall changed or removed the user's launcher files"

if [ $status = 0 ]; then
  echo "msi-check: $version installed over $lower in place ($product), files and shortcut ($id, read through $how) in place, Apps & features entry, started; uninstall kept the user's launchers"
fi
exit $status
