#!/usr/bin/env bash
# Signs Windows files (dorvane.exe, the MSI) in place with Authenticode,
# SHA-256, through osslsigncode, when it is given a certificate:
#   DORVANE_SIGN_PKCS12         the PKCS#12 file with the certificate and its key;
#                               never one inside the repository
#   DORVANE_SIGN_PASSWORD_FILE  a file that holds its password, or
#   DORVANE_SIGN_PASSWORD       the password itself
#   DORVANE_TIMESTAMP_URL       an RFC 3161 time-stamp server; none by default
#                               (then the signature is valid only while the
#                               certificate is)
# Without DORVANE_SIGN_PKCS12 it signs nothing, says so in one line and
# succeeds, so that an unsigned build stays possible and visible.
# Usage: scripts/sign.sh FILE...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
die() { echo "sign: $*" >&2; exit 1; }

if [ -z "${DORVANE_SIGN_PKCS12:-}" ]; then
  echo "sign: no certificate (DORVANE_SIGN_PKCS12 unset): $(for f in "$@"; do basename "$f"; done | paste -sd' ') left unsigned"
  exit 0
fi
command -v osslsigncode >/dev/null || die "osslsigncode is missing (scripts/setup.sh installs it)"
p12=$(realpath -e "$DORVANE_SIGN_PKCS12") || die "$DORVANE_SIGN_PKCS12 does not exist"
case $p12 in
  "$root"/*) die "the certificate $p12 lies inside the repository; keep it outside" ;;
esac

tmp=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-sign.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The password reaches osslsigncode as a file, never on its command line,
# where every other user's process list would show it.
pass=$tmp/password
(umask 077
 if [ -n "${DORVANE_SIGN_PASSWORD_FILE:-}" ]; then
   head -n1 "$DORVANE_SIGN_PASSWORD_FILE" | tr -d '\r\n' >"$pass"
 elif [ -n "${DORVANE_SIGN_PASSWORD+set}" ]; then
   printf '%s' "$DORVANE_SIGN_PASSWORD" >"$pass"
 else
   die "no password: set DORVANE_SIGN_PASSWORD_FILE or DORVANE_SIGN_PASSWORD"
 fi)

timestamp=()
[ -n "${DORVANE_TIMESTAMP_URL:-}" ] && timestamp=(-ts "$DORVANE_TIMESTAMP_URL")
for f in "$@"; do
  [ -f "$f" ] || die "$f does not exist"
  out=$tmp/signed
  rm -f "$out"
  osslsigncode sign -pkcs12 "$p12" -readpass "$pass" -h sha256 -n Dorvane "${timestamp[@]}" \
    -in "$f" -out "$out" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; die "signing $f failed"; }
  cat "$out" >"$f"
  echo "sign: signed $f${DORVANE_TIMESTAMP_URL:+ (time-stamped)}"
done
