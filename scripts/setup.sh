#!/usr/bin/env bash
# Installs everything the build and the tests need from Debian's packages.
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

# The sanitizer and fuzzer runtimes must match the clang that is installed, so
# the package is named after its major version instead of one release's.
clang_rt=""
if command -v clang >/dev/null 2>&1; then
  clang_major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
  [ -n "$clang_major" ] && clang_rt="libclang-rt-${clang_major}-dev"
fi

packages=(
  g++ cmake ninja-build pkg-config clang
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth x11-utils xdotool imagemagick
  gettext libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev dpkg-dev
  # Help documents: Markdown to HTML to PDF, fonts for every shipped script
  # (munkres spares weasyprint's dependency chain from pulling in scipy), and
  # the PDF tools their checks use.
  python3-markdown weasyprint python3-munkres fontconfig
  fonts-dejavu-core fonts-ipaexfont-gothic fonts-wqy-microhei poppler-utils
  # The release zip.
  zip unzip
  # The release's installer (wixl, msiinfo), its Authenticode signature and
  # the throwaway certificate the tests sign with, and the manifests' parser.
  wixl msitools osslsigncode openssl python3-yaml
  # The GTK front end (with X11 and its input extension, for the focus, and
  # layer surfaces, for its place on Wayland), and what its tests drive it
  # with: a private session bus, the accessibility bus and its Python client
  # (for the system's python3).
  libgtk-3-dev libx11-dev libxi-dev libgtk-layer-shell-dev
  dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  # The Linux package and the checks of what it installs.
  desktop-file-utils appstream lintian fakeroot librsvg2-common
)
[ -n "$clang_rt" ] && packages+=("$clang_rt")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_src=0
[ -f .deps/pugixml/src/pugixml.cpp ] || need_src=1

# Writes a deb-src twin of every enabled binary entry signed by Debian's own
# archive key, so source packages come from exactly where the binaries do.
add_source_entries() {
  local out=/etc/apt/sources.list.d/dorvane-deb-src.sources
  local stanzas
  stanzas=$(for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$out" ] && { cat "$f"; echo; }
    done | awk '
      BEGIN { RS = ""; ORS = "\n\n" }
      {
        n = split($0, lines, "\n")
        binary = 0; debian = 0; out = ""
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^#/) continue
          if (lines[i] ~ /^Types:/) {
            m = split(lines[i], types, /[ \t]+/)
            for (j = 2; j <= m; j++) if (types[j] == "deb") binary = 1
            lines[i] = "Types: deb-src"
          }
          if (lines[i] ~ /debian-archive-keyring/) debian = 1
          out = out lines[i] "\n"
        }
        if (binary && debian) printf "%s\n", out
      }')
  if [ -f /etc/apt/sources.list ]; then
    local legacy
    legacy=$(grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^deb([[:space:]])/deb-src\1/' || true)
    if [ -n "$legacy" ]; then
      echo "$legacy" | $SUDO tee /etc/apt/sources.list.d/dorvane-deb-src.list >/dev/null
    fi
  fi
  if [ -n "$stanzas" ]; then
    printf '%s\n' "$stanzas" | $SUDO tee "$out" >/dev/null
  fi
}

if [ ${#missing[@]} -gt 0 ] || [ $need_src = 1 ]; then
  # The cross build compiles pugixml from Debian's own source package, so the
  # native and the Windows program parse XML with the same code.
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    add_source_entries
  fi
  $SUDO apt-get update -q
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi

if [ $need_src = 1 ]; then
  rm -rf .deps/pugixml .deps/pugixml-src
  mkdir -p .deps/pugixml-src
  (cd .deps/pugixml-src && apt-get source -q pugixml)
  mv .deps/pugixml-src/pugixml-*/ .deps/pugixml
  rm -rf .deps/pugixml-src
fi
echo "setup: ready"
