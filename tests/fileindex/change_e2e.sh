#!/usr/bin/env bash
# Renames and deletions reach the index of a running quendo.exe. Each run
# starts on an empty data folder with two files on the Desktop, the first
# folder the walker lists: the first pass lists them there and scans C: (read
# by listing its folders), whose 40000 source files it stores after the
# documents; as soon as the scan's rows show both files, one is renamed and
# the other deleted while the pass still stores. The new name must arrive and
# the old name and the deleted file must leave the database within 15 s, with
# a log record for every removal.
#   change_e2e.sh [runs]   (1 by default; the full check runs 20)
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
runs=${1:-1}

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
docs="$profile/Desktop"
for d in $(seq 0 39); do
  mkdir -p "$c/src/dir$d"
  (cd "$c/src/dir$d" && seq 0 999 | sed "s/.*/unit$d-&.cpp/" | tr '\n' '\0' | xargs -0 touch)
done

probe() { "$WINE64" "$QUENDO_BIN/index_probe.exe" "C:\\users\\$user\\quendo\\document_diagnose.index" "$1" 2>/dev/null | tr -d '\r'; }
settings() {
  mkdir -p "$data"
  { printf '\xff\xfe'; { printf '[participation]\r\n'; printf '%s\r\n' "$@"; } | iconv -f UTF-8 -t UTF-16LE; } > "$data/quendo.ini"
}
log() { tr -d '\r' < "$data/quendo.diagnose" 2>/dev/null; }
start() {
  "$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1 &
  pid=$!
  "$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 180000 >/dev/null 2>&1 || fail "no window titled quendo"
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

win() { echo "c:\\users\\$user\\desktop\\$1"; }
arrived=0
for run in $(seq "$runs"); do
  old="plan $run.doc" new="plan $run renamed.doc" gone="notes $run.doc"
  : > "$docs/$old"
  : > "$docs/$gone"
  rm -rf "$data"
  settings "dump_file_list=1" "enable_monitor_file=1"
  start
  for _ in $(seq 1200); do
    [ -n "$(probe "$(win "$old")")" ] && [ -n "$(probe "$(win "$gone")")" ] && break
    kill -0 "$pid" 2>/dev/null || fail "run $run: the program ended"
    sleep 0.1
  done
  [ -n "$(probe "$(win "$old")")" ] && [ -n "$(probe "$(win "$gone")")" ] || fail "run $run: not indexed by the scan"
  sleep "0.$(( run % 3 * 3 ))"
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
  unlogged=
  log | grep -qiF "log=watch_monitor4|filepath=$(win "$gone")|" || unlogged="$unlogged deletion"
  log | grep -qiF "log=watch_monitor5|filepath=$(win "$old")|" || unlogged="$unlogged old-name"
  close
  rm -f "$docs/$new"
  arrived=$((arrived + 1))
  if [ -n "$unlogged" ]; then
    echo "run $run: all arrived; no log record of:$unlogged"
    missing_logs=$((${missing_logs:-0} + 1))
  else
    echo "run $run: all arrived, removals logged"
  fi
done
echo "$arrived of $runs runs: every change arrived"
[ "$arrived" -eq "$runs" ] || fail "changes lost in $((runs - arrived)) of $runs runs"
[ "${missing_logs:-0}" -eq 0 ] || fail "removals not logged in ${missing_logs} runs"
echo "PASS"
