#!/usr/bin/env bash
# Writes a sample launcher file (.dvx) in the layout the program itself writes:
# UTF-8, CR LF line ends, one tag per line, entries keyed "E" + yyyymmddhhnnss,
# icons as ICO bytes in capital hexadecimal. The icons are drawn with ImageMagick.
#
# Usage: make-sample.sh OUT.dvx          a small launcher: Notepad, About Wine
#                                        (winver), a separator, the Windows folder,
#                                        a command prompt
#        make-sample.sh OUT.dvx N        N entries with icons and no separators,
#                                        every row the same height (for timing)
set -euo pipefail
out=${1:?usage: make-sample.sh OUT.dvx [N]}
count=${2:-}
if [ -n "$count" ] && ! [[ "$count" =~ ^[1-9][0-9]*$ ]]; then
  echo "make-sample.sh: N must be a positive number, not '$count'" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- icons: 32x32, the size the list shows ----------------------------------
icon() {  # icon NAME DRAW-ARGS...
  local name=$1
  shift
  convert -size 32x32 xc:none "$@" "PNG32:$work/$name.png"
  convert "$work/$name.png" "$work/$name.ico"
}
icon page -fill "#fdfdfd" -stroke "#7a8699" -draw "roundrectangle 6,2 25,29 2,2" \
  -stroke "#4a90e2" -strokewidth 2 -draw "line 10,10 21,10" -draw "line 10,15 21,15" -draw "line 10,20 17,20"
icon info -fill "#2f6fd6" -stroke "#1c4ea3" -draw "circle 16,16 16,2" \
  -stroke none -fill white -draw "rectangle 14,13 17,24" -draw "circle 15.5,8.5 15.5,6.5"
icon folder -fill "#e8a825" -stroke "#b37d12" -draw "roundrectangle 2,6 14,12 2,2" \
  -fill "#f6c445" -draw "roundrectangle 2,9 29,27 2,2"
icon console -fill "#1f2430" -stroke "#59627a" -draw "roundrectangle 2,4 29,27 3,3" \
  -stroke "#5fe08a" -strokewidth 2 -fill none -draw "polyline 7,11 11,15 7,19" -draw "line 14,20 21,20"

hex() { od -An -v -tx1 "$1" | tr -d ' \n' | tr 'a-f' 'A-F'; }
for i in page info folder console; do hex "$work/$i.ico" >"$work/$i.hex"; done

# --- the document -----------------------------------------------------------
# A text value is stored escaped once by the store and once more by the XML
# writer, so "&" becomes "&amp;amp;" in the file.
text_value() {
  local v=$1
  v=${v//&/&amp;}; v=${v//</&lt;}; v=${v//>/&gt;}; v=${v//\'/&apos;}; v=${v//\"/&quot;}
  v=${v//&/&amp;}; v=${v//</&lt;}; v=${v//>/&gt;}
  printf '%s' "$v"
}
line() { printf '%s\r\n' "$1"; }
value() {  # value NAME TEXT
  if [ -z "$2" ]; then line "<$1 type=\"text\"/>"; else line "<$1 type=\"text\">$(text_value "$2")</$1>"; fi
}
entry() {  # entry KEY CAPTION COMMAND PARAMETERS FOLDER ICON
  line "<$1 type=\"section\">"
  value CommandLine "$3"
  value Caption "$2"
  value Parameters "$4"
  value WorkingDir "$5"
  line "<Icon type=\"binary\">$(cat "$work/$6.hex")</Icon>"
  line "</$1>"
}
separator() {  # separator KEY-OF-THE-ENTRY-ABOVE
  line "<${1}8 type=\"section\">"
  line '<Separator type="boolean">yes</Separator>'
  line "</${1}8>"
}
# Keys one second apart from a fixed moment, so the file is the same every time.
key() { echo "E$(date -u -d "@$((1704110400 + $1))" +%Y%m%d%H%M%S)"; }

{
  line '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
  line '<Configuration>'
  line '<Launchers type="section">'
  if [ -z "$count" ]; then
    entry "$(key 0)" "Notepad" "notepad.exe" "" "" page
    entry "$(key 1)" "About Wine" "winver.exe" "" "" info
    separator "$(key 1)"
    entry "$(key 2)" "Windows folder" 'C:\windows' "" "" folder
    entry "$(key 3)" "Command prompt" "cmd.exe" "/k echo Started from Dorvane" "C:\\" console
  else
    kinds=(page info folder console)
    commands=(notepad.exe winver.exe 'C:\windows' cmd.exe)
    for ((i = 0; i < count; i++)); do
      k=$((i % 4))
      entry "$(key "$i")" "$(printf 'Entry %03d' $((i + 1)))" "${commands[$k]}" "" "" "${kinds[$k]}"
    done
  fi
  line '</Launchers>'
  line '</Configuration>'
} >"$work/sample.dvx"
mkdir -p "$(dirname "$out")"
mv "$work/sample.dvx" "$out"
echo "$out"
