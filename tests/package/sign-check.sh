#!/usr/bin/env bash
# Authenticode signing as the release does it (scripts/sign.sh), with a
# throwaway self-signed certificate made here:
#  - without a certificate nothing is signed, in one line, the file untouched;
#  - a certificate inside the repository is refused;
#  - the signed program and installer verify against that certificate with
#    osslsigncode, and a byte changed after signing fails the check;
#  - removing the signature gives back the unsigned program, byte for byte:
#    the way a user checks a signed download against the published hash of
#    the reproducible build;
#  - the signed program still starts under Wine.
# Usage: tests/package/sign-check.sh BUILD-DIR   (the windows preset's build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
build=$(realpath "$1")
exe=$build/bin/dorvane.exe
status=0
fail() { echo "sign-check: $*" >&2; status=1; }
die() { echo "sign-check: $*" >&2; exit 1; }
for tool in osslsigncode openssl; do command -v $tool >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"; done
[ -f "$exe" ] || die "$exe is missing; build the windows preset first"

work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-sign-check.XXXXXX")
. "$root/scripts/lib/wine.sh"
trap 'wine_cleanup; rm -rf "$work"' EXIT
unset DORVANE_SIGN_PKCS12 DORVANE_SIGN_PASSWORD DORVANE_SIGN_PASSWORD_FILE DORVANE_TIMESTAMP_URL

# Unsigned: one line, nothing changed.
cp "$exe" "$work/unsigned.exe"
out=$("$root/scripts/sign.sh" "$work/unsigned.exe" 2>&1) || fail "sign.sh without a certificate failed: $out"
[ "$(wc -l <<<"$out")" = 1 ] && grep -q "unsigned" <<<"$out" || fail "without a certificate sign.sh said: $out"
cmp -s "$exe" "$work/unsigned.exe" || fail "sign.sh without a certificate changed the file"

# A throwaway code-signing certificate and its PKCS#12 file, password in a file.
printf 'test password %s\n' "$$" >"$work/password"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Dorvane test signing" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || die "openssl cannot make a certificate"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/test.p12" \
  -passout "file:$work/password" >/dev/null 2>&1 || die "openssl cannot make the PKCS#12 file"

# One inside the repository is refused.
inside=$(mktemp --suffix=.p12 "$root/.refused-certificate-XXXXXX")
cp "$work/test.p12" "$inside"
DORVANE_SIGN_PKCS12=$inside DORVANE_SIGN_PASSWORD_FILE=$work/password \
  "$root/scripts/sign.sh" "$work/unsigned.exe" >/dev/null 2>&1 && fail "a certificate inside the repository was used"
rm -f "$inside"

# The program and an installer, signed.
bash "$root/scripts/package.sh" --no-build --build-dir "$build" --out "$work/dist" --keep-stage "$work/stage" \
  >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; die "packing failed"; }
python3 "$root/scripts/make-msi.py" --stage "$work/stage" --version 0.0.1 --commit test --epoch 315532800 \
  --actions "$build/bin/dorvane-installer-actions.dll" --icon "$root/app/resources/dorvane.ico" \
  --out "$work/dorvane.msi" >/dev/null 2>&1 || die "make-msi failed"
cp "$exe" "$work/signed.exe"
cp "$work/dorvane.msi" "$work/signed.msi"
DORVANE_SIGN_PKCS12=$work/test.p12 DORVANE_SIGN_PASSWORD_FILE=$work/password \
  "$root/scripts/sign.sh" "$work/signed.exe" "$work/signed.msi" >"$work/sign.log" 2>&1 ||
  { cat "$work/sign.log" >&2; die "signing failed"; }
cp "$exe" "$work/environment.exe"
DORVANE_SIGN_PKCS12=$work/test.p12 DORVANE_SIGN_PASSWORD="$(head -n1 "$work/password")" \
  "$root/scripts/sign.sh" "$work/environment.exe" >/dev/null 2>&1 || fail "signing with the password from the environment failed"

verify() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1; }
for f in signed.exe signed.msi environment.exe; do
  verify "$work/$f" || { cat "$work/verify.log" >&2; fail "$f does not verify against the test certificate"; }
  grep -Eq "^Message digest algorithm *: SHA256" "$work/verify.log" || fail "$f is not signed with SHA-256"
done
verify "$work/unsigned.exe" && fail "the unsigned program verifies"

# A byte changed after signing: in the program's code, and in the installer's
# streams (a byte of the embedded cabinet near the middle of the file).
flip() {
  cp "$1" "$2"
  local at=$3 byte
  byte=$(od -An -tu1 -j "$at" -N1 "$2" | tr -d ' ')
  printf "$(printf '\\%03o' $(( byte ^ 0xFF )))" | dd of="$2" bs=1 seek="$at" conv=notrunc status=none
}
text=$(( 16#$(x86_64-w64-mingw32-objdump -h "$exe" | awk '$2 == ".text" { print $6 }') ))
flip "$work/signed.exe" "$work/tampered.exe" $(( text + 64 ))
verify "$work/tampered.exe" && fail "the program verifies after a byte of its code changed"
flip "$work/signed.msi" "$work/tampered.msi" $(( $(stat -c %s "$work/signed.msi") / 2 ))
verify "$work/tampered.msi" && fail "the installer verifies after a byte changed"

# What a user does to compare a signed download with the published hash of
# the unsigned, reproducible program.
osslsigncode remove-signature -in "$work/signed.exe" -out "$work/removed.exe" >/dev/null 2>&1 ||
  fail "osslsigncode cannot remove the signature"
[ "$(sha256sum <"$work/removed.exe")" = "$(sha256sum <"$exe")" ] ||
  fail "the program without its signature is not the unsigned program"

# The signed program runs.
wine_setup --need-display || exit 1
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<Configuration/>\r\n' >"$work/Signed.dvx"
DORVANE_EXIT_AFTER_FIRST_PAINT=1 timeout 120 wine "$work/signed.exe" "$(wine_path "$work/Signed.dvx")" >/dev/null 2>&1 ||
  fail "the signed program did not start and paint its list under Wine"

[ $status = 0 ] && echo "sign-check: signed program and installer verify, tampered copies fail, the signature comes off to the unsigned bytes, the signed program starts"
exit $status
