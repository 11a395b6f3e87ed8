#!/usr/bin/env bash
# The index of a running quendo.exe, from the outside. A fresh data folder:
# the first pass reads C: (by listing its folders, since Wine has no change
# journal) and the walker lists the user's folders, so a file with a Chinese
# name in Documents reaches the "document" database. Then a start whose first
# pass has a large tree to store is closed at once: the window goes, the
# worker finishes the pass, the databases are closed and the exit code is 0.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

user=$(whoami)
data="$WINEPREFIX/drive_c/users/$user/quendo"
docs="$WINEPREFIX/drive_c/users/$user/Documents"
tree="$WINEPREFIX/drive_c/quendo-e2e-tree"
probe() { "$WINE64" "$QUENDO_BIN/index_probe.exe" "C:\\users\\$user\\quendo\\$1_diagnose.index" "$2" 2>/dev/null | tr -d '\r'; }
settings() {  # the settings file is UTF-16 with a byte-order mark
  mkdir -p "$data"
  { printf '\xff\xfe'; printf '[participation]\r\n%s\r\n' "$@" | iconv -f UTF-8 -t UTF-16LE; } > "$data/quendo.ini"
}
start() {
  "$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    xdotool search --name '^quendo$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "no window titled quendo"
}
close() {
  "$WINE_TOOLS" taskkill /im quendo.exe >/dev/null 2>&1
  for _ in $(seq ${1:-300}); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "process still runs after WM_CLOSE"
  wait "$pid"
  rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "exit code $rc"
}
trap 'rm -rf "$tree" "$docs/季度报告 终稿.doc"' EXIT

# 1. A new file in Documents is found.
rm -rf "$data"
mkdir -p "$docs"
echo report > "$docs/季度报告 终稿.doc"
start
expected="c:\\users\\$user\\documents\\季度报告 终稿.doc"
found=
for _ in $(seq 120); do
  found=$(probe document "季度报告")
  grep -qxF "$expected|0|100000" <<<"$found" && break
  sleep 0.5
done
grep -qxF "$expected|0|100000" <<<"$found" || fail "not indexed: got '$found'"
echo "indexed: $expected"
grep -q 'log=scandisk|C:\\ read by listing folders' "$data/quendo.diagnose" || fail "no record of how C: was read"
grep -q 'Z:\\' "$data/quendo.diagnose" && fail "the host's root was read"
close
echo "scan records: $(grep -c 'scandisk' "$data/quendo.diagnose")"

# 2. Closed during a long first pass: the pass ends, then the program.
rm -rf "$tree"
for d in $(seq 0 399); do
  mkdir -p "$tree/dir$d"
  (cd "$tree/dir$d" && touch $(printf 'note%d.txt ' $(seq 0 999)))
done
# Wine starts the closing helper slowly on a busy machine: a close that comes
# after the pass is no test of the wait, so the start is tried again.
closed_during_pass() {
  rm -rf "$data"
  settings "dump_file_list=1"
  # WM_CLOSE as soon as the window exists, from a helper already waiting for it.
  "$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1 &
  pid=$!
  "$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 60000 >/dev/null 2>&1 || fail "no window titled quendo"
  "$WINE64" "$QUENDO_BIN/winctl.exe" close quendo >/dev/null 2>&1
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "process still runs after WM_CLOSE"
  wait "$pid"
  rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "exit code $rc after a close during the scanning pass"
  log=$(tr -d '\r' < "$data/quendo.diagnose")
  line_of() { grep -n -- "$1" <<<"$log" | head -n1 | cut -d: -f1; }
  stop_line=$(line_of 'log=shutdown|services')
  end_line=$(line_of 'log=&IndexFileName=')  # the last record of a scanning pass
  filter_line=$(line_of 'log=shutdown|crash filter')
  [ -n "$stop_line" ] && [ -n "$end_line" ] && [ -n "$filter_line" ] || fail "records missing"
  [ "$stop_line" -lt "$end_line" ] || return 2  # the helper came too late
  [ "$end_line" -lt "$filter_line" ] || fail "the worker was not waited for"
  # Every listed file was handed to the database before the exit; rows are
  # fewer, since the row id of similar paths collides.
  # Other categories may come first (the 32-bit view of C: holds programs
  # the 64-bit one does not).
  grep -Eq 'log=&(IndexFileName=[a-z]+&IndexTime=[0-9]+&Indexscount=[0-9]+&)*IndexFileName=document&IndexTime=[0-9]*&Indexscount=400000[&|]' <<<"$log" \
    || fail "not all files stored"
  [ -e "$data/document_diagnose.index-journal" ] && fail "a database was left open"
  rows=$(probe document "quendo-e2e-tree" | wc -l)
  [ "$rows" -gt 0 ] || fail "no rows of the tree"
  echo "closed during the scanning pass; 400000 files stored ($rows distinct row ids) before the exit"
}
for try in 1 2 3; do
  closed_during_pass && break
  if [ "$try" -eq 3 ]; then
    # On a fast, idle machine the pass can end before the close arrives: that
    # shows nothing either way, so it is reported as skipped, not passed.
    echo "SKIP: the close never came during the scanning pass"
    exit 77
  fi
done
echo "PASS"
