#!/usr/bin/env bash
# Two monitors side by side: an X server with two screens joined by Xinerama
# (Xorg with its dummy driver: Xvfb puts every screen of its Xinerama at 0,0),
# which Wine reports as two monitors. With the cursor on the second one the hot
# key shows the box there, at the same place relative to that monitor's work
# area, with the pop-up on the same monitor; a place off every monitor (a
# monitor unplugged while the box was hidden) is put back on one.
# The test needs a display of its own: it ends the session's Wine server,
# runs the program on two screens, and starts the server again at the end.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)
session_display=${DISPLAY:-}

winctl() { "$WINE64" "$QUENDO_BIN/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
# Wine's XF86VidMode settings crash its display set-up on the dummy driver's
# modes (free(): invalid pointer): mode setting is off while the test runs.
vidmode() {  # on|off
  "$WINESERVER" -k 2>/dev/null; "$WINESERVER" -w 2>/dev/null
  if [ "$1" = off ]; then
    "$WINE_TOOLS" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /d N /f >/dev/null 2>&1
  else
    "$WINE_TOOLS" reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /f >/dev/null 2>&1
  fi
}
restart_server() {
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w 2>/dev/null
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
}
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  export DISPLAY=$session_display
  vidmode on
  restart_server
  [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null && wait "$xserver" 2>/dev/null
  rm -rf "$install" "$work"
}
fail() { echo "FAIL: $*"; cleanup; exit 1; }
wait_for() {  # seconds command...
  local n=$(( $1 * 10 )); shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
shown() { [ "$(winctl visible quendo)" = "$1" ]; }
hot_key() { winctl post quendo 0x312 0 0x00580001; }  # WM_HOTKEY, Alt+X

work=$(mktemp -d)
dir=q2mon-$$
install="$WINEPREFIX/drive_c/$dir"
data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
mkdir -p "$install/docs"
cp -r "$QUENDO_BIN"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
rm -rf "$data" && mkdir -p "$data"
docs=()
for n in 1 2 3; do
  echo "report $n" >"$install/docs/Report$n.txt"
  docs+=("C:\\$dir\\docs\\Report$n.txt")
done
python3 "$here/index_rows.py" add "$data/document_diagnose.index" "${docs[@]}" || fail "no index rows"
printf '[participation]\r\nreporterip=127.0.0.1:9\r\nSearchType=document\r\nHideMainDlgAfterRunPrg=0\r\nlast_scan_timestamp=%s\r\n' \
  "$(date +%s)" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"

# 1280x1024 at 0,0 and 1024x768 right of it.
cat >"$work/two.conf" <<'CONF'
Section "ServerFlags"
  Option "Xinerama" "on"
  Option "AutoAddDevices" "false"
EndSection
Section "Device"
  Identifier "card0"
  Driver "dummy"
  VideoRam 32000
EndSection
Section "Device"
  Identifier "card1"
  Driver "dummy"
  VideoRam 32000
EndSection
Section "Monitor"
  Identifier "mon0"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
EndSection
Section "Monitor"
  Identifier "mon1"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen0"
  Device "card0"
  Monitor "mon0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x1024"
  EndSubSection
EndSection
Section "Screen"
  Identifier "screen1"
  Device "card1"
  Monitor "mon1"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "two"
  Screen 0 "screen0" 0 0
  Screen 1 "screen1" RightOf "screen0"
EndSection
CONF
[ -x /usr/bin/Xorg ] && [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] \
  || fail "needs Xorg and its dummy driver (xserver-xorg-core, xserver-xorg-video-dummy)"
mkdir -p "$work/conf.d"
exec 8>"$work/displayfd"
setsid Xorg -displayfd 8 -config "$work/two.conf" -configdir "$work/conf.d" -logfile "$work/xorg.log" \
  -noreset -nolisten tcp -novtswitch -sharevts </dev/null >/dev/null 2>&1 &
xserver=$!
exec 8>&-
wait_for 20 test -s "$work/displayfd" || fail "no display with two screens: $(grep '(EE)' "$work/xorg.log" | head -n3)"
export DISPLAY=":$(head -n1 "$work/displayfd" | tr -d '[:space:]')"
vidmode off
restart_server

"$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
pid=$!
winctl find quendo 60000 || fail "no window titled quendo"
monitors=$(winctl monitors)
echo "monitors (area, work area):"
echo "$monitors"
[ "$(grep -c . <<<"$monitors")" = 2 ] || fail "Wine does not report two monitors"
# The second monitor: the one that does not start at 0,0.
read -r m2l m2t m2r m2b w2l w2t w2r w2b <<<"$(awk '$1 != 0 || $2 != 0' <<<"$monitors" | head -n1)"
read -r _ _ _ _ w1l w1t w1r w1b <<<"$(awk '$1 == 0 && $2 == 0' <<<"$monitors" | head -n1)"
[ -n "${m2l:-}" ] || fail "no second monitor beside the first"

# A search, so the pop-up shows with the box.
winctl settext quendo 1010 report
wait_for 10 bash -c "\"$WINE64\" '$QUENDO_BIN/winctl.exe' ownedrect quendo '#32770' >/dev/null 2>&1" \
  || fail "no pop-up after a search"
winctl move quendo $(( w1l + 100 )) $(( w1t + 150 ))
shown 1 || hot_key
wait_for 5 shown 1 || fail "the box is not shown"
read -r bl bt br bb <<<"$(winctl rect quendo)"
hot_key
wait_for 5 shown 0 || fail "the hot key did not hide the box"

# Cursor on the second monitor: the box comes up there, 100,150 in from its
# work area's corner as it was on the first.
xdotool mousemove $(( m2l + 200 )) $(( m2t + 300 ))
sleep 0.3
hot_key
wait_for 5 shown 1 || fail "the hot key did not show the box"
sleep 0.5
read -r l t r b <<<"$(winctl rect quendo)"
echo "box on the first monitor: $bl $bt $br $bb; after the hot key with the cursor on the second: $l $t $r $b"
[ "$l" = $(( w2l + 100 )) ] && [ "$t" = $(( w2t + 150 )) ] || fail "the box is not on the second monitor at 100,150 of its work area"
read -r pl pt pr pb <<<"$(winctl ownedrect quendo '#32770')"
echo "pop-up: $pl $pt $pr $pb"
[ "$pl" -ge "$w2l" ] && [ "$pr" -le "$w2r" ] && [ "$pt" -ge "$w2t" ] && [ "$pb" -le "$w2b" ] \
  || fail "the pop-up left the second monitor"
import -window root "$QUENDO_WINE_STATE/../screens/two-monitors.png" 2>/dev/null

# Near the bottom of the second monitor the pop-up opens above the box.
winctl move quendo $(( w2l + 100 )) $(( w2b - (b - t) - 10 ))
winctl settext quendo 1010 repor
sleep 0.5
read -r l t r b <<<"$(winctl rect quendo)"
read -r pl pt pr pb <<<"$(winctl ownedrect quendo '#32770')"
echo "box at the bottom: $l $t $r $b; pop-up: $pl $pt $pr $pb"
[ "$pb" = "$t" ] && [ "$pt" -ge "$w2t" ] || fail "the pop-up did not open above the box"

# Hidden while its place goes off every monitor: the next show puts it back
# on a monitor, whole, within the work area.
hot_key
wait_for 5 shown 0 || fail "the hot key did not hide the box"
winctl move quendo 6000 4000
xdotool mousemove $(( m2l + 200 )) $(( m2t + 300 ))
hot_key
wait_for 5 shown 1 || fail "the hot key did not show the box"
sleep 0.5
read -r l t r b <<<"$(winctl rect quendo)"
echo "off every monitor, then shown: $l $t $r $b"
[ "$l" -ge "$w2l" ] && [ "$r" -le "$w2r" ] && [ "$t" -ge "$w2t" ] && [ "$b" -le "$w2b" ] \
  || fail "a place off every monitor was not put back on one"

winctl close quendo
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end"
pid=
cleanup
echo "PASS"
