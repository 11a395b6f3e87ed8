#!/usr/bin/env bash
# Renames and deletions reach the index of a running quendo.exe. Each run
# starts on an empty data folder, waits for the first scan (C: read by
# listing its folders), then a few seconds later renames one indexed file
# and deletes another, while the walker is still listing the user's folders:
# the new name must arrive and the old name and the deleted file must leave
# the database within 15 s, with a log record for every removal.
#   change_e2e.sh [runs]   (2 by default; the full check runs 20)
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
runs=${1:-2}

shared=$WINEPREFIX
export WINEPREFIX=$QUENDO_WINE_STATE/change-e2e-prefix
pid=
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  "$WINESERVER" -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

rm -rf "$WINEPREFIX"
cp -a "$shared" "$WINEPREFIX" || fail "could not copy the prefix"
user=$(whoami)
c="$WINEPREFIX/drive_c"
profile="$c/users/$user"
for folder in Desktop Documents Downloads Music Pictures Videos; do
  rm -f "$profile/$folder"
  mkdir -p "$profile/$folder"
done
data="$profile/quendo"
docs="$profile/Documents"
# A folder the walker takes a while to list (5 ms an entry).
for i in $(seq 300); do : > "$docs/filler $i.txt"; done

probe() { "$WINE64" "$QUENDO_BIN/index_probe.exe" "C:\\users\\$user\\quendo\\document_diagnose.index" "$1" 2>/dev/null | tr -d '\r'; }
settings() {
  mkdir -p "$data"
  { printf '\xff\xfe'; printf '[participation]\r\n%s\r\n' "$@" | iconv -f UTF-8 -t UTF-16LE; } > "$data/quendo.ini"
}
log() { tr -d '\r' < "$data/quendo.diagnose" 2>/dev/null; }
start() {
  "$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1 &
  pid=$!
  "$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 180000 >/dev/null 2>&1 || fail "no window titled quendo"
}
wait_log() {
  for _ in $(seq "$2"); do
    log | grep -qF -- "$1" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
close() {
  "$WINE64" "$QUENDO_BIN/winctl.exe" close quendo >/dev/null 2>&1
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "process still runs after WM_CLOSE"
  wait "$pid"
  pid=
}

win() { echo "c:\\users\\$user\\documents\\$1"; }
arrived=0
for run in $(seq "$runs"); do
  old="plan $run.doc" new="plan $run renamed.doc" gone="notes $run.doc"
  : > "$docs/$old"
  : > "$docs/$gone"
  rm -rf "$data"
  settings "dump_file_list=1" "enable_monitor_file=1"
  start
  wait_log 'log=&IndexFileName=' 1200 || fail "run $run: the first scan did not end"
  [ -n "$(probe "$(win "$old")")" ] && [ -n "$(probe "$(win "$gone")")" ] || fail "run $run: not indexed by the scan"
  sleep "$(( run % 3 + 1 ))"
  mv "$docs/$old" "$docs/$new"
  rm "$docs/$gone"
  moved=
  for _ in $(seq 150); do
    if [ -n "$(probe "$(win "$new")")" ] && [ -z "$(probe "$(win "$old")")" ] && [ -z "$(probe "$(win "$gone")")" ]; then
      moved=1
      break
    fi
    sleep 0.1
  done
  # A removal seen late would still be applied late: look again after a pause.
  sleep 1
  if [ -z "$moved" ] || [ -n "$(probe "$(win "$old")")" ] || [ -n "$(probe "$(win "$gone")")" ]; then
    echo "run $run: new name $( [ -n "$(probe "$(win "$new")")" ] && echo arrived || echo missing)," \
      "old name $( [ -n "$(probe "$(win "$old")")" ] && echo still there || echo gone)," \
      "deleted file $( [ -n "$(probe "$(win "$gone")")" ] && echo still there || echo gone)"
    log | grep -F "watch_monitor" | grep -F "$run" | sed 's/^/  /'
    close
    rm -f "$docs/$new"
    continue
  fi
  log | grep -qiF "log=watch_monitor4|filepath=$(win "$gone")|" || fail "run $run: no log record of the deletion"
  log | grep -qiF "log=watch_monitor5|filepath=$(win "$old")|" || fail "run $run: no log record of the old name"
  close
  rm -f "$docs/$new"
  arrived=$((arrived + 1))
  echo "run $run: all arrived"
done
echo "$arrived of $runs runs: every change arrived"
[ "$arrived" -eq "$runs" ] || fail "changes lost in $((runs - arrived)) of $runs runs"
echo "PASS"
