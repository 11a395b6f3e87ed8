#!/usr/bin/env bash
# Pinyin search in the real window, typed with xdotool: "ndbg", "huiyi" and
# "cqly" in 文档 open 年度报告.docx, 会议纪要.txt and 重庆旅游.doc with Enter
# (so each is the first row), "jsb" in 软件 opens the Start-menu shortcut
# 记事本's notepad with "InputText=jsb" in the OpenFile record; with
# "pinyin_search" = 0 the same keywords find nothing. A screenshot of a
# pinyin result goes to <build>/screens/pinyin.png.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/typing_e2e_lib.sh"

cleanup() {
  python3 "$here/x_autorepeat.py" on
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${sink:-}" ] && kill "$sink" 2>/dev/null
  [ -n "${link:-}" ] && rm -f "$link"
  rm -rf "$install" "$work" "${docs_dir:-/nonexistent}/qpinyin-$$"
}

python3 "$here/x_autorepeat.py" off || { echo "FAIL: cannot turn off key repeat"; exit 1; }

work=$(mktemp -d)
dir=qpy-$$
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

# The user's documents, with names that share readings or letters with the
# wanted ones: each keyword must pick its own file first.
docs_dir=$(ls -d "$WINEPREFIX/drive_c/users/$user/"{Documents,"My Documents"} 2>/dev/null | head -n1)
[ -n "$docs_dir" ] || fail "no documents folder in the prefix"
mkdir -p "$docs_dir/qpinyin-$$"
win_docs="C:\\users\\$user\\$(basename "$docs_dir")\\qpinyin-$$"
rows=()
for name in 年度报告.docx 会议纪要.txt 重庆旅游.doc 年度总结.docx 会计要点.txt 重要通知.doc ndb.txt; do
  echo "$name" >"$docs_dir/qpinyin-$$/$name"
  rows+=("$win_docs\\$name")
done
python3 "$here/index_rows.py" add "$data/document_diagnose.index" "${rows[@]}" || fail "no index rows"

# 记事本 in the Start menu (CSIDL_PROGRAMS), to notepad.
winctl shortcut 2 记事本.lnk 'C:\windows\system32\notepad.exe' >/dev/null || fail "no Start-menu shortcut"
link=$(find "$WINEPREFIX/drive_c/users/$user" -path '*Programs*' -name '记事本.lnk' | head -n1)
[ -f "$link" ] || fail "the shortcut is not in the Start menu"

printf '[participation]\r\nreporterip=127.0.0.1:%s\r\nHideMainDlgAfterRunPrg=0\r\nlast_scan_timestamp=%s\r\nSearchType=document\r\n' \
  "$(cat "$work/port")" "$(date +%s)" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"

export QUENDO_LAUNCH_TRACE="C:\\$dir\\launch.txt"
"$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
pid=$!
winctl find quendo 60000 || fail "no window titled quendo"
win=$(xdotool search --name '^quendo$' | head -n1)
wait_for 10 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'end OnEditings'" || fail "no first search"

# 文档: a literal match comes before pinyin-only ones of equal rank (none
# opened yet): ndb.txt holds the typed text itself, 年度报告 its initials.
type_keyword ndb document
enter_opens ndb "$(lower "$win_docs\\ndb.txt")"
# Initials, a whole reading, initials of heteronyms (重 read chong).
type_keyword ndbg document
import -window root -crop 700x200+0+0 "$screens/pinyin.png"
enter_opens ndbg "$(lower "$win_docs\\年度报告.docx")"
type_keyword huiyi document
enter_opens huiyi "$(lower "$win_docs\\会议纪要.txt")"
type_keyword cqly document
enter_opens cqly "$(lower "$win_docs\\重庆旅游.doc")"
# The record leaves with the reporter's next send, up to 100 ms later.
wait_for 5 bash -c "grep -q -F 'Type=OpenFile&SearchType=document&Index=0&OpenWay=ByReturn&InputText=cqly' '$work/records.txt'" \
  || fail "no OpenFile record for cqly"

# 软件: the worker puts the shortcut's program into the index at its start.
read -r _ top right _ <<<"$(winctl rect quendo)"
xdotool mousemove $((right - 475 + 12)) $((top + 12)) click 1
wait_for 5 bash -c "iconv -f UTF-16LE -t UTF-8 '$data/quendo.ini' | grep -q '^SearchType=software'" \
  || fail "software button did not store SearchType"
notepad='c:\windows\system32\notepad.exe'
found_jsb() {
  local before; before=$(not_found software jsb)
  winctl settext quendo 1010 ""
  winctl settext quendo 1010 "jsb"
  sleep 1
  [ "$(not_found software jsb)" = "$before" ]
}
wait_for 60 found_jsb || fail "jsb found nothing in software"
type_keyword jsb software
enter_opens jsb "$notepad"
wait_for 5 bash -c "grep -q -F 'Type=OpenFile&SearchType=software&Index=0&OpenWay=ByReturn&InputText=jsb' '$work/records.txt'" \
  || fail "no OpenFile record with InputText=jsb"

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

# Turned off, the same keywords find nothing (the forgiving search off too:
# with it, "ndbg" is one slip from ndb.txt).
ini_set pinyin_search 0
ini_set fuzzy_search 0
before=$(not_found software jsb)
type_keyword jsb software
wait_for 5 bash -c "[ \$(grep -c -E 'Type=ResultNotFound&SearchType=software&InputText=jsb(&|\$)' '$work/records.txt') -gt $before ]" \
  || fail "jsb still found something with pinyin_search=0"
xdotool mousemove $((right - 425 + 12)) $((top + 12)) click 1
wait_for 5 bash -c "iconv -f UTF-16LE -t UTF-8 '$data/quendo.ini' | grep -q '^SearchType=document'" \
  || fail "document button did not store SearchType"
for k in ndbg huiyi cqly; do
  type_keyword "$k" document
  wait_for 5 bash -c "grep -q -E 'Type=ResultNotFound&SearchType=document&InputText=$k(&|\$)' '$work/records.txt'" \
    || fail "$k still found something with pinyin_search=0"
done

winctl close quendo
wait "$pid"
pid=
echo "pinyin search: ndb, ndbg, huiyi, cqly in document and jsb in software opened the right entries; off, none"
cleanup
exit 0
