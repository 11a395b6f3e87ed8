#!/usr/bin/env bash
# Idle benchmark: the program started on a small index, left alone until its
# start-up work is done, then measured for a minute shown with nothing typed
# and for a minute hidden. Prints the share of one core that the program's
# own process used (user + system time from /proc of the Wine process, the
# same times GetProcessTimes gives), and beside it the Wine server's share,
# which answers the program's timers and messages.
#   tests/searchui/idle_bench.sh <build folder> [seconds per phase] [settle seconds]
set -u
build=$(cd "$1" && pwd)
seconds=${2:-60}
settle=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
state=$build/wine
"$here/../wine/session.sh" start "$state"
. "$here/../wine/env.sh"
quendo_wine_env "$state"
bin=$build/bin
winctl() { "$WINE64" "$bin/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

dir=qidle-$$
install="$WINEPREFIX/drive_c/$dir"
data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
mkdir -p "$install"
cp -r "$bin"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
rm -rf "$data" && mkdir -p "$data"
python3 "$here/make_big_index.py" "$data/document_diagnose.index" 2000 doc chinese
# No full scan is due, so the minute measured is the program at rest.
printf '[participation]\r\nreporterip=127.0.0.1:9\r\nSearchType=document\r\nlast_scan_timestamp=%s\r\n' "$(date +%s)" \
  | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"

"$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
pid=$!
winctl find quendo 60000 || { echo "no window"; kill "$pid"; exit 1; }
sleep "$settle"
# This prefix's server (other builds run servers of their own).
server=
for p in $(pgrep wineserver); do grep -qxz "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null && server=$p; done
[ -n "$server" ] || { echo "no Wine server for $WINEPREFIX"; kill "$pid"; exit 1; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
measure() {  # label
  local p0 s0 t0 p1 s1 t1
  p0=$(ticks "$pid"); s0=$(ticks "$server"); t0=$(date +%s.%N)
  sleep "$seconds"
  p1=$(ticks "$pid"); s1=$(ticks "$server"); t1=$(date +%s.%N)
  awk -v l="$1" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v t0="$t0" -v t1="$t1" -v hz="$hz" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
    'BEGIN { w = t1 - t0; printf "%s over %.0f s: program %.3f %% of a core (%d ticks), wine server %.3f %%; load %s\n",
      l, w, 100 * p / hz / w, p, 100 * s / hz / w, load }'
}
[ "$(winctl visible quendo)" = 1 ] || winctl post quendo 0x312 0 0x00580001
sleep 2
measure "shown, idle"
winctl post quendo 0x312 0 0x00580001  # Alt+X hides it
sleep 2
[ "$(winctl visible quendo)" = 0 ] || echo "the box did not hide"
measure "hidden     "
winctl close quendo
wait "$pid"
rm -rf "$install"
