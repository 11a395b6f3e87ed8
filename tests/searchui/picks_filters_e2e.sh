#!/usr/bin/env bash
# Picks learned per keyword and filters in the keyword, in the real window
# driven with xdotool, read back from the OpenFile records and the launcher.
# Picks: in 文档, "rep" and "repo" both list a report opened often first;
# the user opens another report for each, further down. Then Enter on "rep"
# and on "repo" opens each its own, also after a restart, and "re" the one
# picked last. Filters: "ext:xlsx 预算", "*.txt 会议", "项目\计划" and
# "ext:xlsx budget" each open their one file while files of other types,
# opened more often, and folders named by the other words are there.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/typing_e2e_lib.sh"

cleanup() {
  python3 "$here/x_autorepeat.py" on
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${sink:-}" ] && kill "$sink" 2>/dev/null
  rm -rf "$install" "$work" "${docs_dir:-/nonexistent}/qpicks-$$" "${docs_dir:-/nonexistent}/qfilt-$$"
}
searched() { iconv -f GBK -t UTF-8 "$data/quendo.diagnose" | grep -c -F "begin OnEditings $1 document|"; }
# Types the keyword into the emptied box, one key at a time as a user does;
# xdotool cannot type Chinese into the Wine window: such keywords are set.
type_keyword() {
  local before; before=$(searched "$1")
  winctl settext quendo 1010 ""
  timeout 3 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  if LC_ALL=C grep -q '[^ -~]' <<<"$1"; then winctl settext quendo 1010 "$1"; else xdotool type --delay 60 "$1"; fi
  wait_for 10 bash -c "[ \$(iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -c -F 'begin OnEditings $1 document|') -gt $before ]" \
    || fail "typing $1 ran no search"
  sleep 0.5
}
records() { grep -c -F "Type=OpenFile&" "$work/records.txt"; }
# Down `downs` times from the first row, then Enter: the launcher opens
# `want`, and the OpenFile record names that row and the typed text.
open_row() {  # keyword downs want
  type_keyword "$1"
  local before; before=$(records)
  for _ in $(seq "$2"); do key Down; sleep 0.2; done
  key Return
  wait_for 10 bash -c "[ \$(grep -c -F 'Type=OpenFile&' '$work/records.txt') -gt $before ]" || fail "no OpenFile record after $1"
  local record; record=$(grep -F "Type=OpenFile&" "$work/records.txt" | tail -n1)
  local got=${record##*&File=}
  echo "  \"$1\", row $2: ${got##*\\}"
  [ "$got" = "$3" ] || fail "\"$1\" row $2 opened $got, not $3 ($record)"
  grep -q -F "&Index=$2&OpenWay=ByReturn&InputText=$1&" <<<"$record" || fail "record of $1: $record"
  wait_for 5 bash -c "tail -n1 '$install/launch.txt' | tr -d '\r\"' | grep -q -x -F '$3'" || fail "the launcher did not get $3"
}
start() {
  "$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
  pid=$!
  winctl find quendo 60000 || fail "no window titled quendo"
  win=$(xdotool search --name '^quendo$' | head -n1)
  wait_for 20 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'names of document loaded'" \
    || fail "the document names never loaded"
}

python3 "$here/x_autorepeat.py" off || { echo "FAIL: cannot turn off key repeat"; exit 1; }
work=$(mktemp -d)
dir=qpk-$$
install="$WINEPREFIX/drive_c/$dir"
user=$(whoami)
data="$WINEPREFIX/drive_c/users/$user/quendo"
mkdir -p "$install"
cp -r "$QUENDO_BIN"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
rm -rf "$data" && mkdir -p "$data"
python3 "$here/udp_sink.py" "$work/records.txt" >"$work/port" &
sink=$!
wait_for 5 test -s "$work/port" || fail "no record sink"

docs_dir=$(ls -d "$WINEPREFIX/drive_c/users/$user/"{Documents,"My Documents"} 2>/dev/null | head -n1)
[ -n "$docs_dir" ] || fail "no documents folder in the prefix"
win_docs="C:\\users\\$user\\$(basename "$docs_dir")"
db="$data/document_diagnose.index"
# Files under the documents folder, stored in this order, best first.
store() {  # folder names...
  local folder=$1 rows=(); shift
  for name in "$@"; do
    mkdir -p "$(dirname "$docs_dir/$folder/${name//\\//}")"
    echo "$name" >"$docs_dir/$folder/${name//\\//}"
    rows+=("$win_docs\\$folder\\$name")
  done
  python3 "$here/index_rows.py" add "$db" "${rows[@]}" || fail "no index rows"
}
doc() { lower "$win_docs\\$1"; }

store "qpicks-$$" "report annual.docx" "report budget.docx" "report cost.docx" "repair list.txt"
python3 "$here/index_rows.py" use "$db" 5 "$(doc "qpicks-$$\\report annual.docx")"
annual=$(doc "qpicks-$$\\report annual.docx")
budget=$(doc "qpicks-$$\\report budget.docx")
cost=$(doc "qpicks-$$\\report cost.docx")
f="qfilt-$$"
store "$f" "2024预算.xlsx" "2024预算.docx" "预算说明.pdf" "预算\\清单.xlsx" "会议记录.txt" "会议记录.docx" "会议\\议程.txt" \
  "项目\\计划.docx" "计划\\项目.docx" "项目计划.txt" "项目\\进度.docx" "budget 2024.xlsx" "budget 2024.docx" "budget\\notes.xlsx"
# The files the filters must leave out were opened more often.
python3 "$here/index_rows.py" use "$db" 3 "$(doc "$f\\2024预算.docx")" "$(doc "$f\\会议记录.docx")" \
  "$(doc "$f\\budget 2024.docx")" "$(doc "$f\\预算\\清单.xlsx")" "$(doc "$f\\会议\\议程.txt")" "$(doc "$f\\budget\\notes.xlsx")"

printf '[participation]\r\nreporterip=127.0.0.1:%s\r\nHideMainDlgAfterRunPrg=0\r\nlast_scan_timestamp=%s\r\nSearchType=document\r\n' \
  "$(cat "$work/port")" "$(date +%s)" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"
export QUENDO_LAUNCH_TRACE="C:\\$dir\\launch.txt"
start

echo "picks learned per keyword:"
# Usage alone: annual (opened 5 times) first, the others as stored, the
# last retrieved first: repair, cost, budget.
open_row rep 3 "$budget"
# budget now opened once: annual, budget, cost.
open_row repo 2 "$cost"
open_row rep 0 "$budget"
open_row repo 0 "$cost"
[ -s "$data/document_picks.dat" ] || fail "no picks file in the data folder"
winctl close quendo
wait "$pid"
pid=
start
open_row rep 0 "$budget"
open_row repo 0 "$cost"
open_row re 0 "$cost"
# Without picks, usage alone ranks them: annual first.
open_row report 0 "$annual"

echo "filters in the keyword:"
open_row "ext:xlsx 预算" 0 "$(doc "$f\\2024预算.xlsx")"
open_row "*.txt 会议" 0 "$(doc "$f\\会议记录.txt")"
open_row "项目\\计划" 0 "$(doc "$f\\项目\\计划.docx")"
open_row "ext:xlsx budget" 0 "$(doc "$f\\budget 2024.xlsx")"

winctl close quendo
wait "$pid"
pid=
echo "picks: each keyword opened its own entry first, also after a restart; filters: each keyword opened its one file"
cleanup
exit 0
