#!/usr/bin/env bash
# Checks of the message catalogues that msgfmt alone lets through.
#
#   check-catalogues.sh template  GENERATED.pot COMMITTED.pot
#       the committed template holds every text the sources mark.
#   check-catalogues.sh catalogue GENERATED.pot CODE.po [COMPILED.mo]
#       the catalogue compiles cleanly, translates every text of the sources
#       (nothing empty, nothing fuzzy), declares UTF-8 (the program ignores any
#       other catalogue), and each translation keeps what the program parses
#       out of it: the "%s" of the removal question, the "|" fields of file
#       filters with their patterns, the line break of the shortcut message.
#       With COMPILED.mo, the shipped catalogue holds every text as well.
#
# Only bash and GNU gettext's tools are needed.
set -uo pipefail
export LC_ALL=C.UTF-8

# Texts shown the same in every language.
readonly UNCHANGED=("Dorvane" "...")

# msgcmp, quiet about entries the sources no longer use (the header among them).
compare() {  # compare DEF.po REF.pot [options]
  local out status
  out=$(msgcmp "$@" 2>&1)
  status=$?
  [[ -z $out ]] || grep -v "warning: this message is not used" <<<"$out" >&2
  return $status
}

count() {  # count VAR HAYSTACK NEEDLE: how often NEEDLE occurs, into VAR
  local rest=${2//"$3"/}
  printf -v "$1" '%d' $(((${#2} - ${#rest}) / ${#3}))
}

split_fields() {  # split_fields TEXT: the array "fields", split at "|"
  local s=$1
  fields=()
  while [[ $s == *"|"* ]]; do
    fields+=("${s%%|*}")
    s=${s#*|}
  done
  fields+=("$s")
}

show() {  # a text on one line, its line-break characters visible
  local s=${1//$'\r'/\\r}
  printf '"%s"' "${s//$'\n'/\\n}"
}

bad=0
fail() {  # fail PO MSGID MSGSTR REASON
  echo "$1: $4: msgid $(show "$2"), msgstr $(show "$3")" >&2
  bad=1
}

check_header() {  # check_header PO CODE HEADER
  local po=$1 code=$2 header=$3
  [[ ${header,,} == *"content-type: text/plain; charset=utf-8"* ]] ||
    fail "$po" "" "$header" "header does not declare charset=UTF-8"
  [[ $'\n'$header == *$'\n'"Language: $code"$'\n'* ]] ||
    fail "$po" "" "$header" "header Language is not $code"
  [[ $header == *"Plural-Forms: nplurals="* ]] ||
    fail "$po" "" "$header" "header has no Plural-Forms"
}

check_entry() {  # check_entry PO MSGID MSGSTR
  local po=$1 msgid=$2 msgstr=$3 keep a b c d ids strs i
  # Left empty: the completeness check reports it.
  [[ -z $msgstr ]] && return

  for keep in "${UNCHANGED[@]}"; do
    [[ $msgid == "$keep" && $msgstr != "$keep" ]] && fail "$po" "$msgid" "$msgstr" "must stay as written"
  done

  count a "$msgid" "%s"; count b "$msgstr" "%s"
  ((a == b)) || fail "$po" "$msgid" "$msgstr" "$b \"%s\" where the text has $a"
  count a "$msgid" "%"; count b "$msgstr" "%"
  ((a == b)) || fail "$po" "$msgid" "$msgstr" "$b \"%\" where the text has $a"

  count a "$msgid" $'\r\n'; count b "$msgstr" $'\r\n'
  ((a == b)) || fail "$po" "$msgid" "$msgstr" "$b CR LF line breaks where the text has $a"
  count a "$msgid" $'\r'; count b "$msgid" $'\n'
  count c "$msgstr" $'\r'; count d "$msgstr" $'\n'
  ((a == c && b == d)) || fail "$po" "$msgid" "$msgstr" "$c CR and $d LF where the text has $a and $b"
  if [[ $msgid != $'\r\n'* && $msgstr == $'\r\n'* ]] || [[ $msgid != *$'\r\n' && $msgstr == *$'\r\n' ]]; then
    fail "$po" "$msgid" "$msgstr" "line break moved to the start or the end"
  fi

  split_fields "$msgid"
  ids=("${fields[@]}")
  split_fields "$msgstr"
  strs=("${fields[@]}")
  if ((${#ids[@]} != ${#strs[@]})); then
    fail "$po" "$msgid" "$msgstr" "$((${#strs[@]} - 1)) \"|\" where the text has $((${#ids[@]} - 1))"
  elif ((${#ids[@]} > 1)); then
    for ((i = 0; i < ${#ids[@]}; i++)); do
      if ((i % 2 == 1)); then
        [[ ${strs[i]} == "${ids[i]}" ]] ||
          fail "$po" "$msgid" "$msgstr" "file pattern $(show "${strs[i]}") differs from $(show "${ids[i]}")"
      else
        [[ ${strs[i]} =~ [^[:space:]] ]] ||
          fail "$po" "$msgid" "$msgstr" "filter description $((i / 2 + 1)) is empty"
      fi
    done
  fi
}

# The message IDs and the translations of PO, in the same order, header first.
# msgexec's built-in "0" writes each translation followed by a NUL; the IDs
# come from msgexec's environment, one small shell per entry that drains the
# translation msgexec feeds it. The tools' warning about "\r" in messages is
# expected here: the shortcut message has one.
read_entries() {  # read_entries PO: arrays "msgids" and "msgstrs"
  mapfile -t -d '' msgstrs < <(msgexec -i "$1" 0 2>/dev/null)
  mapfile -t -d '' msgids < <(msgexec -i "$1" sh -c \
    'while IFS= read -r _; do :; done; printf "%s\0" "$MSGEXEC_MSGID"' 2>/dev/null)
}

check_template() {
  local generated=$1 committed=$2
  # Every text the sources mark must be in the committed template, or nobody
  # is ever asked to translate it.
  if ! compare --use-untranslated "$committed" "$generated"; then
    echo "locale/default.pot is out of date: build the update-pot target and commit it" >&2
    return 1
  fi
  echo "template: $(grep -c '^msgid ' "$generated") texts, all in $(basename "$committed")"
}

check_catalogue() {
  local generated=$1 po=$2 mo=${3-} code left i
  code=$(basename "$po" .po)
  [[ -f $po ]] || { echo "$po: missing" >&2; return 1; }

  msgfmt --check -o /dev/null "$po" || bad=1

  # Untranslated and fuzzy entries are not translations: msgcmp counts them as
  # missing. msgattrib tells how many there are (it adds the header to any
  # selection that is not empty).
  compare "$po" "$generated" || bad=1
  local selection
  for selection in untranslated only-fuzzy; do
    left=$(msgattrib --$selection --no-obsolete "$po" 2>/dev/null | grep -c '^msgid ')
    if ((left > 0)); then
      echo "$po: $((left - 1)) entries ${selection#only-}" >&2
      bad=1
    fi
  done

  read_entries "$po"
  if ((${#msgids[@]} == 0 || ${#msgids[@]} != ${#msgstrs[@]})); then
    echo "$po: cannot read its entries" >&2
    return 1
  fi
  if [[ -n ${msgids[0]} ]]; then
    echo "$po: no header" >&2
    bad=1
  else
    check_header "$po" "$code" "${msgstrs[0]}"
  fi
  for ((i = 1; i < ${#msgids[@]}; i++)); do
    check_entry "$po" "${msgids[i]}" "${msgstrs[i]}"
  done

  if [[ -n $mo ]]; then
    if [[ ! -f $mo ]]; then
      echo "$mo: not built" >&2
      bad=1
    elif ! compare <(msgunfmt "$mo" 2>/dev/null) "$generated"; then
      echo "$mo: the shipped catalogue lacks texts; rebuild" >&2
      bad=1
    fi
  fi
  ((bad == 0)) && echo "$code: all $(grep -c '^msgid ' "$generated") texts translated"
  return $bad
}

case ${1-} in
  template)
    (($# == 3)) || { echo "usage: $0 template GENERATED.pot COMMITTED.pot" >&2; exit 2; }
    check_template "$2" "$3" ;;
  catalogue)
    (($# == 3 || $# == 4)) || { echo "usage: $0 catalogue GENERATED.pot CODE.po [COMPILED.mo]" >&2; exit 2; }
    check_catalogue "$2" "$3" "${4-}" ;;
  *)
    echo "usage: $0 template|catalogue ..." >&2
    exit 2 ;;
esac
