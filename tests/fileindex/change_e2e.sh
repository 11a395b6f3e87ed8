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

. "$(dirname "$0")/program_prefix.sh" change-e2e-prefix
docs="$profile/Desktop"
for d in $(seq 0 39); do
  mkdir -p "$c/src/dir$d"
  (cd "$c/src/dir$d" && seq 0 999 | sed "s/.*/unit$d-&.cpp/" | tr '\n' '\0' | xargs -0 touch)
done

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
    [ -n "$(probe document "$(win "$old")")" ] && [ -n "$(probe document "$(win "$gone")")" ] && break
    kill -0 "$pid" 2>/dev/null || fail "run $run: the program ended"
    sleep 0.1
  done
  [ -n "$(probe document "$(win "$old")")" ] && [ -n "$(probe document "$(win "$gone")")" ] || fail "run $run: not indexed by the scan"
  sleep "0.$(( run % 3 * 3 ))"
  mv "$docs/$old" "$docs/$new"
  rm "$docs/$gone"
  moved=
  for _ in $(seq 150); do
    if [ -n "$(probe document "$(win "$new")")" ] && [ -z "$(probe document "$(win "$old")")" ] && [ -z "$(probe document "$(win "$gone")")" ]; then
      moved=1
      break
    fi
    sleep 0.1
  done
  # A removal seen late would still be applied late: look again after a pause.
  sleep 1
  if [ -z "$moved" ] || [ -n "$(probe document "$(win "$old")")" ] || [ -n "$(probe document "$(win "$gone")")" ]; then
    echo "run $run: new name $( [ -n "$(probe document "$(win "$new")")" ] && echo arrived || echo missing)," \
      "old name $( [ -n "$(probe document "$(win "$old")")" ] && echo still there || echo gone)," \
      "deleted file $( [ -n "$(probe document "$(win "$gone")")" ] && echo still there || echo gone)"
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
