#!/usr/bin/env bash
# Idle benchmark: the program started on a small index, left alone until its
# start-up work is done, then measured for a minute shown with nothing typed
# and for a minute hidden. Prints the share of one core that the program's
# own process used (user + system time from /proc of the Wine process, the
# same times GetProcessTimes gives), and beside it the Wine server's share,
# which answers the program's timers and messages. With "floor" as the
# program, tools/bench/idle_window.exe is measured the same way instead: one
# window and a message loop, what Wine itself costs an idle process; with
# "floor-edit" that window holds a focused edit, whose caret blinks as the
# search box's does. IDLE_BENCH_THREADS=1 adds a line per thread that ran.
# IDLE_BENCH_GIVEN_UP=1 measures the program with its document database
# given up: the file's id indexes are damaged and another reader holds it for
# the whole run, so that the repair cannot empty it; a result opened before
# the minutes measured leaves a raise that the database cannot take.
#   tests/searchui/idle_bench.sh <build folder> [seconds per phase] [settle seconds] [quendo|floor|floor-edit]
set -u
build=$(cd "$1" && pwd)
seconds=${2:-60}
settle=${3:-20}
program=${4:-quendo}
here=$(cd "$(dirname "$0")" && pwd)
state=$build/wine
"$here/../wine/session.sh" start "$state"
. "$here/../wine/env.sh"
quendo_wine_env "$state"
bin=$build/bin
winctl() { "$WINE64" "$bin/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
case $program in
  quendo) exe=quendo.exe args= title=quendo ;;
  floor) exe=idle_window.exe args= title="idle floor" ;;
  floor-edit) exe=idle_window.exe args=edit title="idle floor" ;;
  *) echo "unknown program $program"; exit 2 ;;
esac

dir=qidle-$$
install="$WINEPREFIX/drive_c/$dir"
data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
mkdir -p "$install"
cp -r "$bin"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin,idle_window.exe} "$install/"
rm -rf "$data" && mkdir -p "$data"
given_up=${IDLE_BENCH_GIVEN_UP:-0}
if [ "$given_up" = 1 ]; then
  python3 "$here/make_big_index.py" "$data/document_diagnose.index" 2000 doc chinese "$WINEPREFIX/drive_c"
  keyword=$(python3 - "$data/document_diagnose.index" <<'EOF'
import sqlite3, sys
con = sqlite3.connect(sys.argv[1])
size = con.execute("pragma page_size").fetchone()[0]
roots = [r[0] for r in con.execute("select rootpage from sqlite_master where name like 'sqlite_autoindex_%'")]
name = con.execute("select filename from fileindex0 where id=1").fetchone()[0]
con.close()
with open(sys.argv[1], "r+b") as f:
    for root in roots:
        f.seek((root - 1) * size)
        f.write(b"\xff" * size)
print(name.rsplit(".", 1)[0])
EOF
)
  "$WINE64" "$bin/index_probe.exe" "C:\\users\\$(whoami)\\quendo\\document_diagnose.index" --hold 100000 \
    >/dev/null 2>&1 &
  holder=$!
  sleep 3
  export QUENDO_LAUNCH_TRACE="C:\\$dir\\launch.txt"
else
  python3 "$here/make_big_index.py" "$data/document_diagnose.index" 2000 doc chinese
fi
# No full scan is due, so the minute measured is the program at rest.
printf '[participation]\r\nreporterip=127.0.0.1:9\r\nSearchType=document\r\nlast_scan_timestamp=%s\r\n' "$(date +%s)" \
  | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"

"$WINE64" "C:\\$dir\\$exe" $args >/dev/null 2>&1 &
pid=$!
winctl find "$title" 60000 || { echo "no window"; kill "$pid"; exit 1; }
sleep "$settle"
if [ "$given_up" = 1 ]; then
  [ "$(winctl visible "$title")" = 1 ] || winctl post "$title" 0x312 0 0x00580001
  sleep 1
  winctl settext "$title" 1010 "$keyword"
  sleep 2
  win=$(xdotool search --name '^quendo$' | head -n1)
  timeout 3 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key Return
  for _ in $(seq 300); do
    grep -aq 'document database damaged.*could not be created anew' "$data/quendo.diagnose" && break
    sleep 0.1
  done
  grep -a 'document database damaged' "$data/quendo.diagnose" | tr -d '\r' | sed 's/|timestamp=.*//' | head -n 2
  grep -aq 'could not be created anew' "$data/quendo.diagnose" || echo "the document database was not given up"
fi
# This prefix's server (other builds run servers of their own).
server=
for p in $(pgrep wineserver); do grep -qxz "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null && server=$p; done
[ -n "$server" ] || { echo "no Wine server for $WINEPREFIX"; kill "$pid"; exit 1; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# The scheduler's own count per thread: nanoseconds on a core, and the
# times the thread gave up the core to wait, which is how often it woke
# (preemptions on a busy machine are not counted). Ticks are 10 ms, too
# coarse for a few hundredths of a percent over a minute.
threads() {
  for t in /proc/"$1"/task/*; do
    echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat" 2>/dev/null) $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null)"
  done
}
measure() {  # label
  local p0 s0 t0 p1 s1 t1 before after
  before=$(threads "$pid")
  p0=$(ticks "$pid"); s0=$(ticks "$server"); t0=$(date +%s.%N)
  sleep "$seconds"
  p1=$(ticks "$pid"); s1=$(ticks "$server"); t1=$(date +%s.%N)
  after=$(threads "$pid")
  awk -v l="$1" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v t0="$t0" -v t1="$t1" -v hz="$hz" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
      -v each="${IDLE_BENCH_THREADS:-0}" -v before="$before" -v after="$after" '
    BEGIN {
      w = t1 - t0
      n = split(before, b, "\n"); for (i = 1; i <= n; i++) { split(b[i], f, " "); ns[f[1]] = f[2]; runs[f[1]] = f[3] }
      n = split(after, a, "\n")
      for (i = 1; i <= n; i++) {
        split(a[i], f, " "); if (!(f[1] in ns)) continue
        dns = f[2] - ns[f[1]]; druns = f[3] - runs[f[1]]; tns += dns; truns += druns
        if (each && (druns > 0 || dns > 0)) printf "  thread %s: %.3f ms, %.2f wakes/s\n", f[1], dns / 1e6, druns / w
      }
      printf "%s over %.0f s: program %.3f %% of a core (%d ticks, %.3f %% by the scheduler, %.1f wakes/s), wine server %.3f %%; load %s\n",
        l, w, 100 * p / hz / w, p, 100 * tns / 1e9 / w, truns / w, 100 * s / hz / w, load
    }'
}
[ "$(winctl visible "$title")" = 1 ] || winctl post "$title" 0x312 0 0x00580001
sleep 2
measure "shown, idle"
winctl post "$title" 0x312 0 0x00580001  # Alt+X hides it
sleep 2
[ "$(winctl visible "$title")" = 0 ] || echo "the box did not hide"
measure "hidden     "
winctl close "$title"
wait "$pid"
[ "$given_up" = 1 ] && kill "$holder" 2>/dev/null
rm -rf "$install"
