#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt for the Windows program: the licences of
# everything that static linking puts into dorvane.exe, taken from the Debian
# copyright files of the very packages the build used.
# Usage: scripts/third-party-notices.sh OUTPUT
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: third-party-notices.sh OUTPUT}
cxx=${DORVANE_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}

die() { echo "third-party-notices: $*" >&2; exit 1; }
command -v "$cxx" >/dev/null || die "$cxx is missing (scripts/setup.sh installs it)"

# The package that installed a file, and that package's copyright file.
owner() { dpkg -S "$(readlink -f "$1")" 2>/dev/null | head -n 1 | cut -d: -f1; }
copyright_of() {
  local pkg=$1 f=/usr/share/doc/$1/copyright
  [ -f "$f" ] || die "no copyright file for $pkg ($f)"
  printf '%s\n' "$f"
}

# pugixml is compiled from Debian's source package; its debian/copyright is
# the one that package ships in libpugixml-dev.
pugixml_copyright=$root/.deps/pugixml/debian/copyright
[ -f "$pugixml_copyright" ] || pugixml_copyright=$(copyright_of libpugixml-dev)

crt=/usr/x86_64-w64-mingw32/lib/crt2.o
winpthread=/usr/x86_64-w64-mingw32/lib/libwinpthread.a
[ -f "$crt" ] && [ -f "$winpthread" ] || die "the MinGW-w64 runtime is missing (scripts/setup.sh installs it)"
crt_pkg=$(owner "$crt")
winpthread_pkg=$(owner "$winpthread")
[ -n "$crt_pkg" ] && [ -n "$winpthread_pkg" ] || die "cannot tell which package holds the MinGW-w64 runtime"

libstdcxx=$("$cxx" -print-file-name=libstdc++.a)
gcc_pkg=$(owner "$libstdcxx")
[ -n "$gcc_pkg" ] || die "cannot tell which package holds $libstdcxx"
gcc_copyright=$(copyright_of "$gcc_pkg")
# The runtime libraries' part of GCC's copyright file: which libraries the
# exception covers, and the exception itself.
exception=$(awk '
  /^The following runtime libraries are licensed/ { on = 1 }
  on && /^The libbacktrace library/ { skip = 1 }
  on && /^GCC RUNTIME LIBRARY EXCEPTION/ { skip = 0; exc = 1 }
  on && exc && /^libquadmath/ { exit }
  on && !skip { print }
' "$gcc_copyright")
grep -q "Grant of Additional Permission" <<<"$exception" ||
  die "the GCC Runtime Library Exception was not found in $gcc_copyright"

section() {
  printf '\n%s\n' "================================================================================"
  printf '%s\n' "$1"
  printf '%s\n\n' "================================================================================"
}

{
  cat <<'HEAD'
Third-party software in dorvane.exe

dorvane.exe is one statically linked program. Besides Dorvane's own code
(see LICENSE) it contains the parts listed below. Each section reproduces the
copyright and licence statement of the Debian package the program was built
from; the sections for files that are not part of dorvane.exe (headers, tests,
Debian's packaging) are kept so that every statement stays whole.
HEAD
  section "pugixml (XML parser), from Debian's pugixml source package"
  cat "$pugixml_copyright"
  section "MinGW-w64 runtime (C runtime start-up and support code) and winpthreads
(POSIX threads for Windows), from the Debian package $crt_pkg"
  if [ "$winpthread_pkg" != "$crt_pkg" ]; then
    cat "$(copyright_of "$crt_pkg")"
    section "winpthreads, from the Debian package $winpthread_pkg"
    cat "$(copyright_of "$winpthread_pkg")"
  else
    printf '%s\n\n' "winpthreads is the section \"Files: mingw-w64-libraries/winpthreads/*\" below (Expat licence)."
    cat "$(copyright_of "$crt_pkg")"
  fi
  section "GCC runtime libraries (libstdc++, libgcc), from the Debian package $gcc_pkg"
  cat <<'NOTE'
The C++ standard library (libstdc++) and GCC's low-level runtime (libgcc) are
linked statically into dorvane.exe. They are licensed under the GNU General
Public License, version 3 or later, with the GCC Runtime Library Exception,
version 3.1. The exception permits distributing programs compiled with GCC
under terms of their own choice; dorvane.exe is such a program. The part of
the package's copyright statement that covers these libraries follows.

NOTE
  printf '%s\n' "$exception"
} >"$out.part"
mv "$out.part" "$out"
