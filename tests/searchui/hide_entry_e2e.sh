#!/usr/bin/env bash
# "不再显示" in the real window driven with xdotool, read back from the
# records and the launcher: a document hidden from the result list's context
# menu (right click on its row, the item chosen with the keys) is gone for
# every keyword that found it (literal, words in any order, one slip, a
# filter word), also after a restart; restored from the "更多设置" dialog,
# it is found and opened again.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/typing_e2e_lib.sh"

cleanup() {
  python3 "$here/x_autorepeat.py" on
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${sink:-}" ] && kill "$sink" 2>/dev/null
  rm -rf "$install" "$work"
}
focus() { timeout 3 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"; }
searched() { iconv -f GBK -t UTF-8 "$data/quendo.diagnose" | grep -c -F "begin OnEditings $1 document|"; }
type_keyword() {
  local before; before=$(searched "$1")
  winctl settext quendo 1010 ""
  focus
  xdotool type --delay 60 "$1"
  wait_for 10 bash -c "[ \$(iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -c -F 'begin OnEditings $1 document|') -gt $before ]" \
    || fail "typing $1 ran no search"
  sleep 0.5
}
count() { grep -c -F "$1" "$work/records.txt"; }
# Enter on the first row: the launcher opens `want`, and the OpenFile record
# names it and the typed text.
open_first() {  # keyword want
  type_keyword "$1"
  local before; before=$(count "Type=OpenFile&")
  focus
  xdotool key Return
  wait_for 10 bash -c "[ \$(grep -c -F 'Type=OpenFile&' '$work/records.txt') -gt $before ]" || fail "no OpenFile record after $1"
  local record; record=$(grep -F "Type=OpenFile&" "$work/records.txt" | tail -n1)
  local got=${record##*&File=}
  echo "  \"$1\": ${got##*\\}"
  [ "$got" = "$2" ] || fail "\"$1\" opened $got, not $2 ($record)"
  grep -q -F "&Index=0&OpenWay=ByReturn&InputText=$1&" <<<"$record" || fail "record of $1: $record"
  wait_for 5 bash -c "tail -n1 '$install/launch.txt' 2>/dev/null | tr -d '\r\"' | grep -q -x -F '$2'" || fail "the launcher did not get $2"
}
# A keyword that found only the hidden entry finds nothing now.
finds_nothing() {  # keyword
  local before; before=$(count "Type=ResultNotFound&SearchType=document&InputText=$1")
  type_keyword "$1"
  wait_for 5 bash -c "[ \$(grep -c -F 'Type=ResultNotFound&SearchType=document&InputText=$1' '$work/records.txt') -gt $before ]" \
    || { focus; xdotool key Return; sleep 2; fail "\"$1\" still found: $(grep -F 'Type=OpenFile&' "$work/records.txt" | tail -n1)"; }
  echo "  \"$1\": nothing"
}
start() {
  "$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
  pid=$!
  winctl find quendo 60000 || fail "no window titled quendo"
  win=$(xdotool search --name '^quendo$' | head -n1)
  wait_for 20 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'names of document loaded'" \
    || fail "the document names never loaded"
}
stop() {
  winctl close quendo
  wait "$pid"
  pid=
}

python3 "$here/x_autorepeat.py" off || { echo "FAIL: cannot turn off key repeat"; exit 1; }
work=$(mktemp -d)
dir=qhd-$$
install="$WINEPREFIX/drive_c/$dir"
user=$(whoami)
data="$WINEPREFIX/drive_c/users/$user/quendo"
mkdir -p "$install"
cp -r "$QUENDO_BIN"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
rm -rf "$data" && mkdir -p "$data"
python3 "$here/udp_sink.py" "$work/records.txt" >"$work/port" &
sink=$!
wait_for 5 test -s "$work/port" || fail "no record sink"

db="$data/document_diagnose.index"
# Beside the program: the prefix's own folders may be one folder seen under
# several names, each an entry of its own.
mkdir -p "$install/docs"
rows=()
for name in "hideme plan.docx" "hideme notes.docx" "plan list.docx"; do
  echo "$name" >"$install/docs/$name"
  rows+=("C:\\$dir\\docs\\$name")
done
python3 "$here/index_rows.py" add "$db" "${rows[@]}" || fail "no index rows"
hidden=$(lower "C:\\$dir\\docs\\hideme plan.docx")
notes=$(lower "C:\\$dir\\docs\\hideme notes.docx")
list=$(lower "C:\\$dir\\docs\\plan list.docx")
# The entry to hide was opened most: it comes first wherever it is found.
python3 "$here/index_rows.py" use "$db" 5 "$hidden"

printf '[participation]\r\nreporterip=127.0.0.1:%s\r\nHideMainDlgAfterRunPrg=0\r\nlast_scan_timestamp=%s\r\nSearchType=document\r\n' \
  "$(cat "$work/port")" "$(date +%s)" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"
export QUENDO_LAUNCH_TRACE="C:\\$dir\\launch.txt"
start

echo "before hiding:"
keywords=("hideme" "plan" "plan hideme" "hidme plan" "*.docx hideme")
for k in "${keywords[@]}"; do open_first "$k" "$hidden"; done

echo "不再显示 on the first row of \"hideme\":"
type_keyword hideme
read -r pl pt _ _ <<<"$(winctl ownedrect quendo '#32770')"
[ -n "${pt:-}" ] || fail "no result list"
# The row under the pointer is selected; the menu opens at the pointer.
xdotool mousemove $(( pl + 60 )) $(( pt + 20 ))
sleep 0.5
xdotool mousemove $(( pl + 62 )) $(( pt + 21 ))
sleep 0.5
xdotool click 3
sleep 1
# 打开目录, 删除, 复制路径, then 不再显示 past the separator.
xdotool key Down Down Down Down Return
wait_for 5 bash -c "grep -q -F 'Type=HideEntry&SearchType=document&Description=hideme plan.docx&File=$hidden' '$work/records.txt'" \
  || fail "no HideEntry record: $(grep -F Type=HideEntry "$work/records.txt")"
grep -F "Type=HideEntry&" "$work/records.txt" | tail -n1 | grep -o 'Type=.*' | sed 's/^/  record: /'
[ "$(tr -d '\r' <"$data/hidden.txt")" = "$hidden" ] || fail "hidden.txt holds: $(cat "$data/hidden.txt")"

echo "after hiding:"
open_first "hideme" "$notes"
open_first "plan" "$list"
open_first "*.docx hideme" "$notes"
finds_nothing "plan hideme"
finds_nothing "hidme plan"
echo "after a restart:"
stop
start
open_first "hideme" "$notes"
finds_nothing "hideme plan"

echo "restored in 更多设置:"
focus
read -r l t r _ <<<"$(winctl rect quendo)"
# The options button: 63 pixels in from the right, 4 down.
xdotool mousemove $(( r - 63 + 5 )) $(( t + 9 )) click 1
winctl find ' ' 5000 || fail "no options dialog"
# "更多设置": WM_COMMAND with the button's id.
winctl post ' ' 273 1048 0
winctl find 更多设置 5000 || fail "no 更多设置 dialog"
sleep 1
# The hidden entries' list box holds the one entry; it is selected and
# "恢复显示" pressed (LB_GETCOUNT, LB_SETCURSEL, then the button's WM_COMMAND).
[ "$(winctl sendchild 更多设置 1140 0x18B)" = 1 ] || fail "the dialog lists $(winctl sendchild 更多设置 1140 0x18B) hidden entries"
winctl sendchild 更多设置 1140 0x186 0 >/dev/null
winctl post 更多设置 273 1141 0
wait_for 5 bash -c "grep -q -F 'Type=RestoreEntry&File=$hidden' '$work/records.txt'" || fail "no RestoreEntry record"
grep -F "Type=RestoreEntry&" "$work/records.txt" | tail -n1 | grep -o 'Type=.*' | sed 's/^/  record: /'
[ "$(winctl sendchild 更多设置 1140 0x18B)" = 0 ] || fail "the entry is still listed"
winctl close 更多设置
winctl gone 更多设置 5000 || fail "更多设置 stays open"
winctl close ' '
winctl gone ' ' 5000 || fail "the options dialog stays open"
[ ! -s "$data/hidden.txt" ] || fail "hidden.txt still holds: $(cat "$data/hidden.txt")"
# The keywords opened for other entries meanwhile learned those; the others
# rank it first by its uses again.
for k in "plan hideme" "hidme plan" "hideme plan"; do open_first "$k" "$hidden"; done

stop
echo "hidden: gone for every keyword, also after a restart; restored: found and opened again"
cleanup
exit 0
