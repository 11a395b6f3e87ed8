#!/usr/bin/env bash
# The search window driven from outside with xdotool: hot key hide/show with
# one record, clicks on our icon in Wine's tray, a search filling the list,
# Ctrl+Right moving box and list, Escape, switching the category with the
# mouse, Enter on the not-found row, Enter on a document (launcher and
# priority), Ctrl+D (recycle bin, rows move up), a double click on a row
# (one open), and "退出" from the tray menu ending the program with its icon
# removed and the Logout record.
# Screenshots go to <build>/screens.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)

winctl() { "$WINE64" "$QUENDO_BIN/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
cleanup() {
  python3 "$here/x_autorepeat.py" on
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${sink:-}" ] && kill "$sink" 2>/dev/null
  rm -rf "$install" "$work"
}
fail() { echo "FAIL: $*"; cleanup; exit 1; }
log_has() { iconv -f GBK -t UTF-8 "$data/quendo.diagnose" 2>/dev/null | grep -c -F -- "$1"; }
records() { grep -c -F -- "$1" "$work/records.txt" 2>/dev/null; }
# Other tests' windows share the display: take the focus back before a key.
key() { timeout 3 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"; xdotool key "$@"; }
wait_for() {  # seconds command...
  local n=$(( $1 * 10 )); shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A key held past the repeat delay by a stalled xdotool would repeat (and a
# hot key would toggle twice): no auto-repeat while the test runs.
python3 "$here/x_autorepeat.py" off || { echo "FAIL: cannot turn off key repeat"; exit 1; }

work=$(mktemp -d)
dir=qe2e-$$
install="$WINEPREFIX/drive_c/$dir"
data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
screens="$QUENDO_WINE_STATE/../screens"
mkdir -p "$install" "$screens"
cp -r "$QUENDO_BIN"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
rm -rf "$data" && mkdir -p "$data"
rm -rf "$HOME/.local/share/Trash"

python3 "$here/udp_sink.py" "$work/records.txt" >"$work/port" &
sink=$!
wait_for 5 test -s "$work/port" || fail "no record sink"
# Three documents in the index, best first.
mkdir -p "$install/docs"
docs=()
for n in 1 2 3; do
  echo "report $n" >"$install/docs/Report$n.txt"
  docs+=("C:\\$dir\\docs\\Report$n.txt")
done
python3 "$here/index_rows.py" add "$data/document_diagnose.index" "${docs[@]}" || fail "no index rows"
lower() { tr 'A-Z' 'a-z' <<<"$1"; }

# A full disk scan is not due: the worker leaves the test's rows alone.
printf '[participation]\r\nreporterip=127.0.0.1:%s\r\nHideMainDlgAfterRunPrg=0\r\nlast_scan_timestamp=%s\r\n' \
  "$(cat "$work/port")" "$(date +%s)" | iconv -f UTF-8 -t UTF-16LE \
  | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"

# Our icon is the one that appears in Wine's tray after the start. Wine's
# shell32 traces each notification-icon call of the program: the removal on
# "退出" must be the program's own, because Wine also drops the icons of a
# window once it is destroyed.
winctl trayicons | sort >"$work/icons.before"
export QUENDO_LAUNCH_TRACE="C:\\$dir\\launch.txt"
WINEDEBUG=-all,trace+systray "$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>"$work/systray.txt" &
pid=$!
winctl find quendo 60000 || fail "no window titled quendo"
win=$(xdotool search --name '^quendo$' | head -n1)
xdotool windowfocus "$win"
wait_for 10 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'end OnEditings'" || fail "no first search"
# Looked up at each use: should Wine's tray start again, the program adds
# its icon to the new one.
new_icons() { winctl trayicons | sort | comm -13 "$work/icons.before" -; }
in_tray() { [ "$(new_icons | grep -c .)" = 1 ]; }
click_icon() { local icon; icon=$(new_icons); [ "$(grep -c . <<<"$icon")" = 1 ] && winctl trayclick "$icon"; }
tray_now() { echo "tray before $(tr '\n' ' ' <"$work/icons.before"), now $(winctl trayicons | tr '\n' ' ')"; }
wait_for 10 in_tray || fail "not one new icon in the tray: $(tray_now)"
sleep 0.5
import -window root -crop 700x140+0+0 "$screens/box.png"

# Alt+X hides with one record; the hot key shows the box again, unrecorded.
key alt+x
wait_for 5 bash -c "[ \"\$(\"$WINE64\" '$QUENDO_BIN/winctl.exe' visible quendo | tr -d '\r')\" = 0 ]" \
  || fail "Alt+X did not hide the box"
wait_for 5 bash -c "grep -q 'Type=HideMainDlg&Way=QuickKey_Alt+X' '$work/records.txt'" || fail "no HideMainDlg record"
winctl post quendo 0x312 0 0x00580001 || fail "could not post the hot key"
wait_for 5 bash -c "[ \"\$(\"$WINE64\" '$QUENDO_BIN/winctl.exe' visible quendo | tr -d '\r')\" = 1 ]" \
  || fail "the hot key did not show the box"
sleep 0.5
[ "$(records 'Type=HideMainDlg')" = 1 ] || fail "showing sent a HideMainDlg record"

# A left click on our icon in the tray toggles the box the same way and is
# reported as "ClickTray": the icon is there and it is ours.
wait_for 5 click_icon || fail "no tray icon to click: $(tray_now)"
wait_for 5 bash -c "[ \"\$(\"$WINE64\" '$QUENDO_BIN/winctl.exe' visible quendo | tr -d '\r')\" = 0 ]" \
  || fail "a tray click did not hide the box"
wait_for 5 bash -c "grep -q 'Type=HideMainDlg&Way=ClickTray' '$work/records.txt'" || fail "no ClickTray record"
wait_for 5 click_icon || fail "the tray icon went away: $(tray_now)"
wait_for 5 bash -c "[ \"\$(\"$WINE64\" '$QUENDO_BIN/winctl.exe' visible quendo | tr -d '\r')\" = 1 ]" \
  || fail "a second tray click did not show the box"
sleep 0.5
[ "$(records 'Type=HideMainDlg')" = 2 ] || fail "showing from the tray sent a record"
xdotool windowfocus "$win"

# A search fills the list.
winctl settext quendo 1010 "我的"
wait_for 5 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'begin OnEditings 我的 software'" \
  || fail "typing ran no search"
sleep 1
import -window root -crop 700x260+0+0 "$screens/results.png"

# Ctrl+Right moves the box 5 pixels and the result list (the untitled
# pop-up the box owns) follows at the same place under it.
popup() { winctl ownedrect quendo '#32770'; }
wait_for 5 popup >/dev/null || fail "no result list under the box"
read -r l0 t0 _ <<<"$(winctl rect quendo)"
read -r pl0 pt0 pr0 pb0 <<<"$(popup)"
key ctrl+Right
wait_for 5 bash -c "[ \"\$(\"$WINE64\" '$QUENDO_BIN/winctl.exe' rect quendo | cut -d' ' -f1)\" = $((l0 + 5)) ]" \
  || fail "Ctrl+Right did not move the box by 5"
read -r l1 t1 r1 _ <<<"$(winctl rect quendo)"
[ "$t1" = "$t0" ] || fail "Ctrl+Right moved the box vertically"
popup_left() { [ "$(popup | cut -d' ' -f1)" = $((pl0 + 5)) ]; }
wait_for 5 popup_left || fail "the list did not follow the box: $(popup) was $pl0 $pt0 $pr0 $pb0"
read -r pl1 pt1 pr1 pb1 <<<"$(popup)"
[ $((pl1 - l1)) = $((pl0 - l0)) ] && [ $((pt1 - t1)) = $((pt0 - t0)) ] \
  || fail "the list moved away from the box: $pl1 $pt1 under $l1 $t1, was $pl0 $pt0 under $l0 $t0"
[ $((pr1 - pl1)) = $((pr0 - pl0)) ] && [ $((pb1 - pt1)) = $((pb0 - pt0)) ] || fail "the list changed its size"

# Escape empties the box: the next search runs on an empty text.
before=$(log_has 'begin OnEditings  software')
key Escape
wait_for 5 bash -c "[ \$(iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -c -F 'begin OnEditings  software') -gt $before ]" \
  || fail "Escape did not empty the box"

# The "document" button, 425 pixels (96 dpi) from the right edge.
xdotool mousemove $((r1 - 425 + 12)) $((t1 + 12)) click 1
wait_for 5 bash -c "iconv -f UTF-16LE -t UTF-8 '$data/quendo.ini' | grep -q '^SearchType=document'" \
  || fail "category click did not store SearchType"
wait_for 5 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'begin OnEditings  document'" \
  || fail "category click did not search again"

# Typing in "document" lists the indexed files; Enter opens the first one
# through the launcher and raises its priority by one use.
xdotool windowfocus "$win"
winctl settext quendo 1010 "report"
wait_for 5 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q 'begin OnEditings report document'" \
  || fail "typing in document ran no search"
sleep 1
import -window root -crop 700x300+0+0 "$screens/documents.png"
key Return
wait_for 10 test -s "$install/launch.txt" || fail "Enter did not start the launcher"
first=$(head -n1 "$install/launch.txt" | tr -d '\r')
[[ "$first" =~ ^\"c:\\qe2e-[0-9]+\\docs\\report[123]\.txt\"$ ]] || fail "launcher command line: $first"
first=${first//\"/}
wait_for 5 bash -c "grep -q 'Type=OpenFile&SearchType=document&Index=0&OpenWay=ByReturn&InputText=report' '$work/records.txt'" \
  || fail "no OpenFile record"
priority() { python3 "$here/index_rows.py" priority "$data/document_diagnose.index" "$1"; }
raised=0
for n in 1 2 3; do
  p=$(priority "C:\\$dir\\docs\\Report$n.txt")
  [ "$p" -gt 4294967296 ] && { raised=$((raised + 1)); [ "$(lower "C:\\$dir\\docs\\Report$n.txt")" = "$first" ] || fail "another row raised"; }
  [ "$p" -gt $((2 * 4294967296)) ] && fail "priority raised twice: $p"
done
[ "$raised" = 1 ] || fail "priority of the opened row not raised by 4294967296"

# Ctrl+D moves that file to the recycle bin; the next row takes its place,
# so Enter now opens another document, still as row 0.
key ctrl+d
wait_for 10 bash -c "[ \$(ls '$install/docs' | grep -c .) = 2 ]" || fail "Ctrl+D removed no file"
gone=0
for n in 1 2 3; do [ -e "$install/docs/Report$n.txt" ] || gone=$((gone + 1)); done
[ "$gone" = 1 ] || fail "Ctrl+D removed $gone files"
[ -e "$install/docs/$(basename "${first//\\//}" | sed 's/report/Report/')" ] && fail "Ctrl+D left the opened file"
# In the recycle bin, not lost for good.
ls "$HOME/.local/share/Trash/files" 2>/dev/null | grep -qi "^$(basename "${first//\\//}" | sed 's/report/Report/')" \
  || fail "Ctrl+D did not put the file into the recycle bin: $(ls "$HOME/.local/share/Trash/files" 2>&1)"
key Return
wait_for 10 bash -c "[ \$(grep -c . '$install/launch.txt') = 2 ]" || fail "Enter after Ctrl+D opened nothing"
second=$(sed -n 2p "$install/launch.txt" | tr -d '\r"')
[ -n "$second" ] && [ "$second" != "$first" ] || fail "the rows did not move up: $second"
# The record leaves on the reporter's thread, after the launch.
wait_for 5 bash -c "[ \$(grep -c -F '&Index=0&OpenWay=ByReturn&InputText=report&' '$work/records.txt') = 2 ]" \
  || fail "second open not reported at row 0"

# A double click on a row opens it once: one start, one record, one use.
opened=$(records 'Type=OpenFile')
launched=$(grep -c . "$install/launch.txt")
declare -A before
for n in 1 2 3; do before[$n]=$(priority "C:\\$dir\\docs\\Report$n.txt"); done
read -r pl pt _ <<<"$(popup)"
xdotool mousemove $((pl + 60)) $((pt + 20)) sleep 0.3 click --repeat 2 --delay 80 1
wait_for 10 bash -c "[ \$(grep -c . '$install/launch.txt') -gt $launched ]" || fail "a double click opened nothing"
sleep 2
[ "$(grep -c . "$install/launch.txt")" = $((launched + 1)) ] || fail "a double click started the launcher $(( $(grep -c . "$install/launch.txt") - launched )) times"
[ "$(records 'Type=OpenFile')" = $((opened + 1)) ] || fail "a double click sent $(( $(records 'Type=OpenFile') - opened )) OpenFile records"
[ "$(grep -c -F '&OpenWay=LBClick&' "$work/records.txt")" = 1 ] || fail "the double click was not reported as one LBClick"
rose=0
for n in 1 2 3; do
  p=$(priority "C:\\$dir\\docs\\Report$n.txt")
  # The deleted file's row may have left the index meanwhile.
  [ "$p" = none ] || [ "${before[$n]}" = none ] && continue
  case $(( p - ${before[$n]} )) in
    0) ;;
    4294967296) rose=$((rose + 1)) ;;
    *) fail "a double click raised Report$n by $(( p - ${before[$n]} ))" ;;
  esac
done
[ "$rose" = 1 ] || fail "a double click raised $rose rows"

key Escape
xdotool mousemove $((r1 - 475 + 12)) $((t1 + 12)) click 1
wait_for 5 bash -c "iconv -f UTF-16LE -t UTF-8 '$data/quendo.ini' | grep -q '^SearchType=software'" \
  || fail "software button did not store SearchType"

# Enter on the not-found row opens nothing and sends no OpenFile record.
xdotool windowfocus "$win"
winctl settext quendo 1010 "zzqqxx"
wait_for 5 bash -c "grep -q 'Type=ResultNotFound&SearchType=software&InputText=zzqqxx' '$work/records.txt'" \
  || fail "no ResultNotFound record"
import -window root -crop 700x180+0+0 "$screens/notfound.png"
opened=$(records 'Type=OpenFile')
launched=$(grep -c . "$install/launch.txt")
key Return
sleep 1.5
[ "$(records 'Type=OpenFile')" = "$opened" ] || fail "Enter on the not-found row sent OpenFile"
[ "$(grep -c . "$install/launch.txt")" = "$launched" ] || fail "Enter on the not-found row started the launcher"

# "退出" of the tray menu: the icon has left the tray by the time the box is
# gone, and the program removed it itself (the traced delete call).
in_tray || fail "our icon left the tray before 退出: $(tray_now)"
winctl post quendo 0x111 32778
winctl gone quendo 20000 || fail "退出 did not close the box"
[ -z "$(new_icons)" ] || fail "the icon stayed in the tray after 退出: $(tray_now)"
wait_for 20 bash -c "! kill -0 $pid 2>/dev/null" || fail "退出 did not end the program"
wait_for 5 bash -c "grep -q 'Type=Logout' '$work/records.txt'" || fail "no Logout record"
icon_calls() { tr -d '\r' <"$work/systray.txt" | grep -c "Shell_NotifyIconW dwMessage = $1,"; }
[ "$(icon_calls 0)" -ge 1 ] || fail "no trace of the icon being added"
[ "$(icon_calls 2)" -ge 1 ] || fail "the program did not remove its icon"
# The size of the structure without its balloon icon (952 in a 32-bit
# program, 968 in a 64-bit one), not that of the newest structure.
sizes=$(tr -d '\r' <"$work/systray.txt" | grep -o 'nid->cbSize=[0-9]*' | sort -u | tr '\n' ' ')
want=968; [ "${QUENDO_BITS:-64}" = 32 ] && want=952
[ "$sizes" = "nid->cbSize=$want " ] || fail "icon data sizes: $sizes"
pid=
cleanup
echo PASS
