#!/usr/bin/env bash
# Forgiving search in the real window, typed with xdotool. In 文档, with
# Latin and Chinese document names: words in any order ("2024 report",
# "nd bg", "报告 2023"), initials ("qr2024", "abp") and one slip ("anual",
# "budgte plan") each open the expected file with Enter, so each is the
# first row, and the OpenFile record carries the typed text. In 软件, with
# Start-menu shortcuts named in several words: "vsc" and "studio visual"
# open Visual Studio Code's program, "photshop" Adobe Photoshop's. With
# "fuzzy_search" = 0 the initials and slips find nothing (ResultNotFound)
# while words in any order still do. A screenshot of an initials result
# goes to <build>/screens/fuzzy.png.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/typing_e2e_lib.sh"

cleanup() {
  python3 "$here/x_autorepeat.py" on
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${sink:-}" ] && kill "$sink" 2>/dev/null
  rm -rf "$install" "$work" "${docs_dir:-/nonexistent}/qfuzzy-$$"
  [ -n "${links:-}" ] && rm -f "${links[@]}"
}

# The keyword finds nothing: a new ResultNotFound record for it.
finds_nothing() {  # keyword category
  local before; before=$(not_found "$2" "$1")
  type_keyword "$1" "$2"
  wait_for 5 bash -c "[ \$(grep -c -E 'Type=ResultNotFound&SearchType=$2&InputText=$1(&|\$)' '$work/records.txt') -gt $before ]" \
    || fail "$1 still found something in $2 with fuzzy_search=0"
}
opens() {  # keyword category want
  type_keyword "$1" "$2"
  enter_opens "$1" "$3"
  wait_for 5 bash -c "grep -q -F 'Type=OpenFile&SearchType=$2&Index=0&OpenWay=ByReturn&InputText=$1' '$work/records.txt'" \
    || fail "no OpenFile record with InputText=$1"
}

python3 "$here/x_autorepeat.py" off || { echo "FAIL: cannot turn off key repeat"; exit 1; }

work=$(mktemp -d)
dir=qfz-$$
install="$WINEPREFIX/drive_c/$dir"
user=$(whoami)
data="$WINEPREFIX/drive_c/users/$user/quendo"
screens="$QUENDO_WINE_STATE/../screens"
mkdir -p "$install" "$screens"
cp -r "$QUENDO_BIN"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
rm -rf "$data" && mkdir -p "$data"

python3 "$here/udp_sink.py" "$work/records.txt" >"$work/port" &
sink=$!
wait_for 5 test -s "$work/port" || fail "no record sink"

# The user's documents, best stored first; names that share words, letters
# or readings with the wanted ones, so that each keyword must pick its own.
docs_dir=$(ls -d "$WINEPREFIX/drive_c/users/$user/"{Documents,"My Documents"} 2>/dev/null | head -n1)
[ -n "$docs_dir" ] || fail "no documents folder in the prefix"
mkdir -p "$docs_dir/qfuzzy-$$"
win_docs="C:\\users\\$user\\$(basename "$docs_dir")\\qfuzzy-$$"
rows=()
for name in "2023年度报告.pdf" "年度报告.docx" "Quarterly Report 2024.xlsx" "Annual Budget Plan.xlsx" \
  "Report Notes.txt" "Budget 2023.xlsx" "Quarterly Review.docx" "年度总结.docx"; do
  echo "$name" >"$docs_dir/qfuzzy-$$/$name"
  rows+=("$win_docs\\$name")
done
python3 "$here/index_rows.py" add "$data/document_diagnose.index" "${rows[@]}" || fail "no index rows"
doc() { lower "$win_docs\\$1"; }

# Programs outside the Windows folder, with Start-menu shortcuts (CSIDL_PROGRAMS)
# whose names hold several words.
mkdir -p "$install/vscode" "$install/adobe"
cp "$QUENDO_BIN/runas.exe" "$install/vscode/Code.exe"
cp "$QUENDO_BIN/runas.exe" "$install/adobe/Photoshop.exe"
links=()
for pair in "Visual Studio Code.lnk|C:\\$dir\\vscode\\Code.exe" "Adobe Photoshop.lnk|C:\\$dir\\adobe\\Photoshop.exe"; do
  winctl shortcut 2 "${pair%%|*}" "${pair#*|}" >/dev/null || fail "no Start-menu shortcut ${pair%%|*}"
  link=$(find "$WINEPREFIX/drive_c/users/$user" -path '*Programs*' -name "${pair%%|*}" | head -n1)
  [ -f "$link" ] || fail "${pair%%|*} is not in the Start menu"
  links+=("$link")
done

printf '[participation]\r\nreporterip=127.0.0.1:%s\r\nHideMainDlgAfterRunPrg=0\r\nlast_scan_timestamp=%s\r\nSearchType=document\r\n' \
  "$(cat "$work/port")" "$(date +%s)" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"

export QUENDO_LAUNCH_TRACE="C:\\$dir\\launch.txt"
"$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
pid=$!
winctl find quendo 60000 || fail "no window titled quendo"
win=$(xdotool search --name '^quendo$' | head -n1)
wait_for 10 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'end OnEditings'" || fail "no first search"

# 文档. Among rows of equal rank and grade the one stored later comes
# first, so "nd bg" (both 年度报告 names by pinyin) lists 年度报告.docx first.
type_keyword abp document
import -window root -crop 700x200+0+0 "$screens/fuzzy.png"
enter_opens abp "$(doc "Annual Budget Plan.xlsx")"
opens "2024 report" document "$(doc "Quarterly Report 2024.xlsx")"
opens qr2024 document "$(doc "Quarterly Report 2024.xlsx")"
opens "nd bg" document "$(doc "年度报告.docx")"
opens "报告 2023" document "$(doc "2023年度报告.pdf")"
opens anual document "$(doc "Annual Budget Plan.xlsx")"
opens "budgte plan" document "$(doc "Annual Budget Plan.xlsx")"

# 软件: the worker puts the shortcuts' programs into the index at its start.
read -r _ top right _ <<<"$(winctl rect quendo)"
xdotool mousemove $((right - 475 + 12)) $((top + 12)) click 1
wait_for 5 bash -c "iconv -f UTF-16LE -t UTF-8 '$data/quendo.ini' | grep -q '^SearchType=software'" \
  || fail "software button did not store SearchType"
found() {  # keyword
  local before; before=$(not_found software "$1")
  winctl settext quendo 1010 ""
  winctl settext quendo 1010 "$1"
  sleep 1
  [ "$(not_found software "$1")" = "$before" ]
}
wait_for 60 found code || fail "the shortcuts' programs never reached the software index"
code=$(lower "c:\\$dir\\vscode\\code.exe")
opens vsc software "$code"
opens "studio visual" software "$code"
opens photshop software "$(lower "c:\\$dir\\adobe\\photoshop.exe")"

# A keyword the user has taught keeps its entry whatever the ways of matching,
# so the picks these opens taught are forgotten (by a restart without them)
# before the settings are turned off.
winctl close quendo
wait "$pid"
rm -f "$data"/*_picks.dat
"$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
pid=$!
winctl find quendo 60000 || fail "no window titled quendo after the restart"
win=$(xdotool search --name '^quendo$' | head -n1)
wait_for 10 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'end OnEditings'" || fail "no first search after the restart"
read -r _ top right _ <<<"$(winctl rect quendo)"

# Turned off: initials and slips find nothing, words in any order still do.
ini_set fuzzy_search 0
finds_nothing vsc software
finds_nothing photshop software
opens "studio visual" software "$code"
xdotool mousemove $((right - 425 + 12)) $((top + 12)) click 1
wait_for 5 bash -c "iconv -f UTF-16LE -t UTF-8 '$data/quendo.ini' | grep -q '^SearchType=document'" \
  || fail "document button did not store SearchType"
for k in abp qr2024 anual; do finds_nothing "$k" document; done
opens "2024 report" document "$(doc "Quarterly Report 2024.xlsx")"

winctl close quendo
wait "$pid"
pid=
echo "forgiving search: words in any order, initials and slips opened the right documents and programs; off, initials and slips none"
cleanup
exit 0
