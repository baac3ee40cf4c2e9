#!/usr/bin/env bash
# Draws Dorvane's application icon with ImageMagick: a blue rounded tile holding
# a short list of entries (a coloured icon and a title bar each), the middle one
# highlighted as under the mouse. Every size is drawn on its own pixel grid, so
# the small ones stay crisp instead of being scaled down from the large one.
# Usage: make-icon.sh [FOLDER]   (FOLDER keeps the PNG of each size; default: a temporary one)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sizes=(16 20 24 32 40 48 64 256)
keep=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${keep:-$work}
mkdir -p "$out"

# px U: the pixel edge nearest to the fraction U of the current size.
px() { awk -v s="$S" -v u="$1" 'BEGIN { printf "%d", int(s * u + 0.5) }'; }
# A filled box between the pixel edges of two fractions, one per axis.
box() { echo "rectangle $(px "$1"),$(px "$2") $(( $(px "$3") - 1 )),$(( $(px "$4") - 1 ))"; }
rbox() { echo "roundrectangle $(px "$1"),$(px "$2") $(( $(px "$3") - 1 )),$(( $(px "$4") - 1 )) $5,$5"; }

for S in "${sizes[@]}"; do
  big=$(( S >= 32 ))
  radius=$(awk -v s="$S" 'BEGIN { printf "%.2f", s * 0.21 }')
  last=$(( S - 1 ))
  # Rows: the entries' icons are squares, their titles bars; from 32 pixels on
  # the bars are thinner than the icons, as text is beside an icon. Corners are
  # rounded only where there are pixels enough (64 and up), else they blur.
  if [ $big = 1 ]; then ih=0.085; bh=0.045; ix0=0.17; ix1=0.34; bx0=0.42; else ih=0.0625; bh=0.0625; ix0=0.1875; ix1=0.3125; bx0=0.4375; fi
  rows=(0.25 0.5 0.75)
  bar_ends=(0.80 0.72 0.66)
  colours=("#ffc53d" "#4be3a4" "#ff7a6b")

  # The tile: a vertical gradient clipped to a rounded square, with a slightly
  # darker rim so it holds its shape on light and dark taskbars alike.
  convert -size "${S}x${S}" gradient:"#5b9bff-#2152d3" "$work/grad.png"
  convert -size "${S}x${S}" xc:none -fill white -draw "roundrectangle 0,0 $last,$last $radius,$radius" "$work/mask.png"
  convert "$work/grad.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite "$work/tile.png"
  rim=$(awk -v s="$S" 'BEGIN { printf "%.2f", (s >= 64) ? s / 64.0 : 1 }')
  convert "$work/tile.png" -fill none -stroke "#173f9e" -strokewidth "$rim" \
    -draw "roundrectangle $(awk -v r="$rim" -v l="$last" -v q="$radius" 'BEGIN { h = r / 2; printf "%.2f,%.2f %.2f,%.2f %.2f,%.2f", h, h, l - h, l - h, q - h, q - h }')" \
    "$work/tile.png"

  draw=()
  # The highlighted middle row: a soft light band behind it.
  band=$(awk -v s="$S" 'BEGIN { printf "%.2f", (s >= 32) ? s * 0.06 : 1 }')
  draw+=(-fill "rgba(255,255,255,0.28)" -draw "$(rbox 0.11 0.365 0.89 0.635 "$band")")
  for i in 0 1 2; do
    c=${rows[$i]}
    iy0=$(awk -v c="$c" -v h="$ih" 'BEGIN { print c - h }'); iy1=$(awk -v c="$c" -v h="$ih" 'BEGIN { print c + h }')
    by0=$(awk -v c="$c" -v h="$bh" 'BEGIN { print c - h }'); by1=$(awk -v c="$c" -v h="$bh" 'BEGIN { print c + h }')
    alpha=0.82; [ $i = 1 ] && alpha=1
    if [ "$S" -ge 64 ]; then
      corner=$(awk -v s="$S" 'BEGIN { printf "%.2f", s * 0.025 }')
      draw+=(-fill "${colours[$i]}" -draw "$(rbox $ix0 "$iy0" $ix1 "$iy1" "$corner")")
      draw+=(-fill "rgba(255,255,255,$alpha)" -draw "$(rbox $bx0 "$by0" "${bar_ends[$i]}" "$by1" "$(awk -v s="$S" 'BEGIN { printf "%.2f", s * 0.02 }')")")
    else
      draw+=(-fill "${colours[$i]}" -draw "$(box $ix0 "$iy0" $ix1 "$iy1")")
      draw+=(-fill "rgba(255,255,255,$alpha)" -draw "$(box $bx0 "$by0" "${bar_ends[$i]}" "$by1")")
    fi
  done
  aa=+antialias; [ $big = 1 ] && aa=-antialias
  convert "$work/tile.png" "$aa" "${draw[@]}" "PNG32:$out/dorvane-$S.png"
done

files=()
for S in "${sizes[@]}"; do files+=("$out/dorvane-$S.png"); done
convert "${files[@]}" "$here/dorvane.ico"
identify "$here/dorvane.ico"
