#!/usr/bin/env bash
# 双拼 and 模糊音 in the real window, typed with xdotool: with the settings
# off "nmbk", "zongqing" and "lianbao" find nothing; with
# "shuangpin_scheme" = "microsoft" "nmbk" opens 年报.docx and "jiuibf" in
# 软件 opens the Start-menu shortcut 记事本's notepad, with "xiaohe" "nmbc"
# opens 年报.docx, and with "fuzzy_pinyin" = "z=zh|n=l" "zongqing" opens
# 重庆.docx and "lianbao" 年报.docx; each with its "OpenFile" record. A
# screenshot of a 双拼 result goes to <build>/screens/shuangpin.png.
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
  rm -rf "$install" "$work" "${docs_dir:-/nonexistent}/qshuang-$$"
}

opened_record() {  # category keyword
  wait_for 5 bash -c "grep -q -F 'Type=OpenFile&SearchType=$1&Index=0&OpenWay=ByReturn&InputText=$2' '$work/records.txt'" \
    || fail "no OpenFile record for $2 in $1"
}
finds_nothing() {  # category keyword
  type_keyword "$2" "$1"
  wait_for 5 bash -c "grep -q -E 'Type=ResultNotFound&SearchType=$1&InputText=$2(&|\$)' '$work/records.txt'" \
    || fail "$2 found something in $1 with the settings off"
}

python3 "$here/x_autorepeat.py" off || { echo "FAIL: cannot turn off key repeat"; exit 1; }

work=$(mktemp -d)
dir=qsp-$$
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

# Names that share initials or readings with the wanted ones.
docs_dir=$(ls -d "$WINEPREFIX/drive_c/users/$user/"{Documents,"My Documents"} 2>/dev/null | head -n1)
[ -n "$docs_dir" ] || fail "no documents folder in the prefix"
mkdir -p "$docs_dir/qshuang-$$"
win_docs="C:\\users\\$user\\$(basename "$docs_dir")\\qshuang-$$"
rows=()
for name in 年报.docx 重庆.docx 年度总结.docx 重要通知.doc 连续报告.txt 安全.txt; do
  echo "$name" >"$docs_dir/qshuang-$$/$name"
  rows+=("$win_docs\\$name")
done
python3 "$here/index_rows.py" add "$data/document_diagnose.index" "${rows[@]}" || fail "no index rows"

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

# Off (no scheme, no pairs): nothing.
for k in nmbk nmbc zongqing lianbao; do finds_nothing document "$k"; done

# 微软双拼: n + ian (m), b + ao (k).
ini_set shuangpin_scheme microsoft
type_keyword nmbk document
import -window root -crop 700x200+0+0 "$screens/shuangpin.png"
enter_opens nmbk "$(lower "$win_docs\\年报.docx")"
opened_record document nmbk
# 小鹤双拼: b + ao (c).
ini_set shuangpin_scheme xiaohe
type_keyword nmbc document
enter_opens nmbc "$(lower "$win_docs\\年报.docx")"
opened_record document nmbc

# 模糊音 with no scheme: zong for zhong, lian for nian.
ini_set shuangpin_scheme ""
ini_set fuzzy_pinyin "z=zh|n=l"
type_keyword zongqing document
enter_opens zongqing "$(lower "$win_docs\\重庆.docx")"
opened_record document zongqing
type_keyword lianbao document
enter_opens lianbao "$(lower "$win_docs\\年报.docx")"
opened_record document lianbao

# 软件: 记事本 in 微软双拼, ji shi (ui) ben (bf).
read -r _ top right _ <<<"$(winctl rect quendo)"
xdotool mousemove $((right - 475 + 12)) $((top + 12)) click 1
wait_for 5 bash -c "iconv -f UTF-16LE -t UTF-8 '$data/quendo.ini' | grep -q '^SearchType=software'" \
  || fail "software button did not store SearchType"
ini_set fuzzy_pinyin ""
ini_set shuangpin_scheme ""
notepad='c:\windows\system32\notepad.exe'
found_it() {  # keyword
  local before; before=$(not_found software "$1")
  winctl settext quendo 1010 ""
  winctl settext quendo 1010 "$1"
  sleep 1
  [ "$(not_found software "$1")" = "$before" ]
}
# Once the worker has put the program into the index, full pinyin finds it
# and the codes do not; an entry opened is learned for its keyword, so the
# codes are tried before anything is opened with them.
wait_for 60 found_it jsb || fail "jsb found nothing in software"
finds_nothing software jiuibf
ini_set shuangpin_scheme microsoft
type_keyword jiuibf software
enter_opens jiuibf "$notepad"
opened_record software jiuibf

winctl close quendo
wait "$pid"
pid=
echo "双拼 and 模糊音: off nothing; microsoft nmbk, xiaohe nmbc, z=zh|n=l zongqing and lianbao in document, microsoft jiuibf in software opened the right entries"
cleanup
exit 0
