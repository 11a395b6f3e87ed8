#!/usr/bin/env bash
# Folders left out, in the real window, typed with xdotool: with ".git" and
# the whole path C:\qx…\Archive in "exclude_folders", the files in them leave
# the results within 5 s (each keyword then sends ResultNotFound); files made
# there afterwards never appear while a file made beside them does; with the
# entries taken out again, all of them come back and Enter opens each (the
# launcher's trace and the OpenFile records say which). Prints how long each
# step took.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../searchui/typing_e2e_lib.sh"
ui=$here/../searchui

cleanup() {
  python3 "$ui/x_autorepeat.py" on
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${sink:-}" ] && kill "$sink" 2>/dev/null
  rm -rf "$install" "$work" "$tree"
}
fail() { echo "FAIL: $*"; log | grep -a 'exclusion|' | tail -n 5; cleanup; exit 1; }
now_ms() { date +%s%3N; }
type_keyword() {
  winctl settext quendo 1010 ""
  timeout 3 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool type --delay 60 "$1"
  wait_for 10 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q -F 'begin OnEditings $1 document|'" \
    || fail "typing $1 ran no search"
  sleep 0.5
}
not_found() { grep -c -E "Type=ResultNotFound&SearchType=document&InputText=$1(&|\$)" "$work/records.txt"; }
# Typed, the keyword's first row is its file: Enter opens exactly that.
opens() {  # keyword path
  type_keyword "$1"
  local before; before=$(launches)
  key Return
  wait_for 10 bash -c "[ \$(grep -c . '$install/launch.txt' 2>/dev/null || echo 0) -gt $before ]" \
    || fail "Enter after $1 opened nothing"
  local got; got=$(tail -n1 "$install/launch.txt" | tr -d '\r"')
  [ "$got" = "$2" ] || fail "Enter after $1 opened $got, not $2"
  wait_for 5 bash -c "grep -q -F 'Type=OpenFile&SearchType=document&Index=0&OpenWay=ByReturn&InputText=$1&' '$work/records.txt'" \
    || fail "no OpenFile record for $1"
}
# Typed, the keyword finds nothing.
finds_nothing() {  # keyword
  local before; before=$(not_found "$1")
  type_keyword "$1"
  wait_for 5 bash -c "[ \$(grep -c -E 'Type=ResultNotFound&SearchType=document&InputText=$1(&|\$)' '$work/records.txt') -gt $before ]"
}
# Set without typing, as fast as the box answers: true once nothing is found.
gone_now() {  # keyword
  local before; before=$(not_found "$1")
  winctl settext quendo 1010 ""
  winctl settext quendo 1010 "$1"
  wait_for 1 bash -c "[ \$(grep -c -E 'Type=ResultNotFound&SearchType=document&InputText=$1(&|\$)' '$work/records.txt') -gt $before ]"
}
back_now() { ! gone_now "$1"; }
ini_set() {  # key value, as a user edits the file by hand
  local value=${2//\\/\\\\}  # sed reads a backslash as an escape
  iconv -f UTF-16LE -t UTF-8 "$data/quendo.ini" | tr -d '\r' | grep -v "^$1=" | sed 's/^\xef\xbb\xbf//' \
    | sed "/^\[participation\]/a $1=$value" | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } \
    >"$work/ini" && cp "$work/ini" "$data/quendo.ini"
}

python3 "$ui/x_autorepeat.py" off || { echo "FAIL: cannot turn off key repeat"; exit 1; }

work=$(mktemp -d)
dir=qxi-$$
install="$WINEPREFIX/drive_c/$dir"
user=$(whoami)
data="$WINEPREFIX/drive_c/users/$user/quendo"
mkdir -p "$install"
cp -r "$QUENDO_BIN"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
rm -rf "$data" && mkdir -p "$data"

python3 "$ui/udp_sink.py" "$work/records.txt" >"$work/port" &
sink=$!
wait_for 5 test -s "$work/port" || fail "no record sink"

# A folder of C: itself, which the drive's watch sees (the profile's
# folders are links in a new prefix).
name=qx$$
tree="$WINEPREFIX/drive_c/$name"
win_tree="c:\\$name"
mkdir -p "$tree/Proj/.git" "$tree/Archive/old" "$tree/Keep"
echo x >"$tree/Proj/.git/qxgitnote.txt"
echo x >"$tree/Archive/old/qxarchplan.txt"
echo x >"$tree/Keep/qxkeepmemo.txt"
python3 "$ui/index_rows.py" add "$data/document_diagnose.index" "$win_tree\\Proj\\.git\\qxgitnote.txt" \
  "$win_tree\\Archive\\old\\qxarchplan.txt" "$win_tree\\Keep\\qxkeepmemo.txt" || fail "no index rows"
git_note="$win_tree\\proj\\.git\\qxgitnote.txt"
arch_plan="$win_tree\\archive\\old\\qxarchplan.txt"

# Literal matching alone: no keyword reaches another file by a slip.
printf '[participation]\r\nreporterip=127.0.0.1:%s\r\nHideMainDlgAfterRunPrg=0\r\nlast_scan_timestamp=%s\r\nSearchType=document\r\npinyin_search=0\r\nfuzzy_search=0\r\n' \
  "$(cat "$work/port")" "$(date +%s)" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"

export QUENDO_LAUNCH_TRACE="C:\\$dir\\launch.txt"
"$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
pid=$!
winctl find quendo 60000 || fail "no window titled quendo"
win=$(xdotool search --name '^quendo$' | head -n1)
wait_for 20 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'end OnEditings'" || fail "no first search"

opens qxgitnote "$git_note"
opens qxarchplan "$arch_plan"
opens qxkeepmemo "$win_tree\\keep\\qxkeepmemo.txt"

# Left out: a name met anywhere and a whole path, written as a user might.
ini_set exclude_folders ".git|C:\\$name\\ARCHIVE"
start=$(now_ms)
wait_for 10 gone_now qxgitnote || fail "qxgitnote still found 10 s after .git was left out"
wait_for 10 gone_now qxarchplan || fail "qxarchplan still found 10 s after the folder was left out"
left=$(( $(now_ms) - start ))
[ "$left" -le 5000 ] || fail "the left-out files took $left ms to leave the results"
finds_nothing qxgitnote || fail "qxgitnote typed still finds it"
finds_nothing qxarchplan || fail "qxarchplan typed still finds it"
opens qxkeepmemo "$win_tree\\keep\\qxkeepmemo.txt"

# Made in the left-out folders now: never stored. Made beside them: stored.
echo x >"$tree/Proj/.git/qxgitfresh.txt"
mkdir -p "$tree/Archive/new" && echo x >"$tree/Archive/new/qxarchfresh.txt"
echo x >"$tree/Keep/qxkeepfresh.txt"
start=$(now_ms)
wait_for 10 back_now qxkeepfresh || fail "a new file beside the left-out folders was not found"
fresh=$(( $(now_ms) - start ))
sleep 2
finds_nothing qxgitfresh || fail "a new file under .git was found"
finds_nothing qxarchfresh || fail "a new file under the left-out folder was found"

# Taken out of the list: those folders are listed again, and only those.
ini_set exclude_folders ""
start=$(now_ms)
wait_for 20 back_now qxgitfresh || fail "qxgitfresh not back after .git left the list"
wait_for 20 back_now qxarchfresh || fail "qxarchfresh not back after the folder left the list"
back=$(( $(now_ms) - start ))
log | grep -a -q 'exclusion|.git indexed again, folders listed=1' || fail "the .git folder was not listed again alone"
opens qxgitnote "$git_note"
opens qxgitfresh "$win_tree\\proj\\.git\\qxgitfresh.txt"
opens qxarchplan "$arch_plan"
opens qxarchfresh "$win_tree\\archive\\new\\qxarchfresh.txt"
log | grep -a -q 'scandisk|' && fail "a full scan ran"

winctl close quendo
wait "$pid"
pid=
echo "folders left out: gone from the results in $left ms; a new file beside them found in $fresh ms, none in them;"
echo "  back $back ms after the entries left the list; Enter opened each file, OpenFile records for each"
log | grep -a 'exclusion|' | sed 's/|timestamp=.*//'
cleanup
exit 0
