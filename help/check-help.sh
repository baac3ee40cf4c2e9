#!/usr/bin/env bash
# Checks one built help document: every font in it is embedded, the font of
# its script is among them, its text (as a PDF reader extracts it) holds the
# translated title and the translated caption of the new-launcher command, and
# no page of it is mostly empty.
# Usage: check-help.sh CODE FILE.pdf
#        check-help.sh languages LOCALE_DIR HELP_DIR   (every catalogue has a help source)
set -uo pipefail

if [ "${1:-}" = languages ]; then
  status=0
  for po in "$2"/*.po; do
    code=$(basename "$po" .po)
    [ -f "$3/$code.md" ] || { echo "no help source $3/$code.md for the catalogue $po"; status=1; }
  done
  for md in "$3"/*.md; do
    code=$(basename "$md" .md)
    [ -f "$2/$code.po" ] || { echo "help source $md has no catalogue $2/$code.po"; status=1; }
  done
  exit $status
fi

code=$1 pdf=$2
for tool in pdffonts pdftotext; do
  command -v $tool >/dev/null || { echo "$tool is missing (Debian: poppler-utils; scripts/setup.sh installs it)"; exit 1; }
done
[ -s "$pdf" ] || { echo "$pdf is missing or empty"; exit 1; }

# code | title | caption of "Make new launcher" in that catalogue | font of
# the script | fonts that must not appear (a Chinese font in a Japanese text
# draws some kanji in their Chinese shapes; a CJK font in a Latin text means a
# fallback)
table='
de|Dorvane-Hilfe|Neuen Starter erstellen|DejaVu-Sans|WenQuanYi|IPAex
en|Dorvane Help|Make new launcher|DejaVu-Sans|WenQuanYi|IPAex
es|Ayuda de Dorvane|Crear iniciador nuevo|DejaVu-Sans|WenQuanYi|IPAex
fr|Aide de Dorvane|Créer un nouveau lanceur|DejaVu-Sans|WenQuanYi|IPAex
it|Guida di Dorvane|Crea nuova utilità di avvio|DejaVu-Sans|WenQuanYi|IPAex
ja|Dorvane ヘルプ|新しいランチャーを作成|IPAexGothic|WenQuanYi
nl|Dorvane-help|Nieuwe starter maken|DejaVu-Sans|WenQuanYi|IPAex
pl|Pomoc programu Dorvane|Utwórz nowy program uruchamiający|DejaVu-Sans|WenQuanYi|IPAex
pt_BR|Ajuda do Dorvane|Criar novo inicializador|DejaVu-Sans|WenQuanYi|IPAex
ru|Справка Dorvane|Создать программу запуска|DejaVu-Sans|WenQuanYi|IPAex
zh_CN|Dorvane 帮助|创建新启动器|WenQuanYi-Micro-Hei|IPAex
'
row=$(grep "^$code|" <<<"$table")
[ -n "$row" ] || { echo "no expected title for the language $code: add it to $0"; exit 1; }
IFS='|' read -r _ title caption font forbidden <<<"$row"

status=0
fonts=$(pdffonts "$pdf") || { echo "pdffonts cannot read $pdf"; exit 1; }
# Rows after the two header lines; the column 'emb' is the third from the end
# of the fixed-width columns (emb sub uni object ID).
rows=$(tail -n +3 <<<"$fonts")
if [ -z "$rows" ]; then
  echo "$pdf lists no fonts"; status=1
fi
while read -r line; do
  [ -z "$line" ] && continue
  emb=$(awk '{ print $(NF-4) }' <<<"$line")
  if [ "$emb" != yes ]; then
    echo "font not embedded: $line"; status=1
  fi
done <<<"$rows"
grep -q -- "$font" <<<"$rows" || { echo "the font $font is not in $pdf:"; echo "$fonts"; status=1; }
if grep -qE -- "$forbidden" <<<"$rows"; then
  echo "a font matching '$forbidden' is in $pdf:"; echo "$fonts"; status=1
fi

# pdftotext may break a line anywhere, so compare with all white space folded.
text=$(pdftotext -enc UTF-8 "$pdf" - | tr -s '[:space:]' ' ')
fold() { tr -s '[:space:]' ' ' <<<"$1" | sed 's/ $//'; }
for want in "$title" "$caption"; do
  if ! grep -qF -- "$(fold "$want")" <<<"$text"; then
    echo "'$want' is not in the text of $pdf"; status=1
  fi
done
# No page may be mostly empty, as the table of keys once was, alone on the
# last page. A page's content reaches as far down as its lowest text, the
# page number excepted (the lowest block of each page); the text area runs
# from the highest text of any page to the lowest text of the fullest one.
fills=$(pdftotext -bbox-layout "$pdf" - | awk '
  /<page / { n++ }
  /<block / {
    match($0, /yMin="[0-9.]+"/); y0 = substr($0, RSTART + 6, RLENGTH - 7) + 0
    match($0, /yMax="[0-9.]+"/); y1 = substr($0, RSTART + 6, RLENGTH - 7) + 0
    k = ++count[n]; low[n, k] = y0; high[n, k] = y1
  }
  END {
    top = 1e9; bottom = 0
    for (p = 1; p <= n; p++) {
      footer = 1
      for (k = 2; k <= count[p]; k++) if (low[p, k] > low[p, footer]) footer = k
      reach[p] = 0
      for (k = 1; k <= count[p]; k++) {
        if (k == footer) continue
        if (high[p, k] > reach[p]) reach[p] = high[p, k]
        if (low[p, k] < top) top = low[p, k]
      }
      if (reach[p] > bottom) bottom = reach[p]
    }
    for (p = 1; p <= n; p++) printf "%d %d\n", p, 100 * (reach[p] - top) / (bottom - top)
  }')
[ -n "$fills" ] || { echo "pdftotext found no text blocks in $pdf"; status=1; }
while read -r page percent; do
  [ -z "$page" ] && continue
  if [ "$percent" -lt 50 ]; then
    echo "page $page of $pdf is mostly empty: its text reaches $percent % down the text area"; status=1
  fi
done <<<"$fills"

[ $status = 0 ] && echo "$pdf: fonts embedded ($(wc -l <<<"$rows")), title '$title' and caption '$caption' found, pages filled to ($(awk '{ printf "%s%d: %d %%", (NR > 1 ? ", " : ""), $1, $2 }' <<<"$fills"))"
exit $status
