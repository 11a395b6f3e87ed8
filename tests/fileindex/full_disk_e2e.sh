#!/usr/bin/env bash
# A running quendo.exe whose data folder fills up and empties again. The data
# folder is a 2 MB file system of its own mounted into the test's prefix
# (needs root; skipped otherwise). While it is full, files made on C: cannot
# be stored: the program stays up, and once room is back the files made
# meanwhile and one made afterwards are indexed without anything done to it;
# the six databases pass the integrity check and quendo.ini is whole.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

shared=$WINEPREFIX
export WINEPREFIX=$QUENDO_WINE_STATE/full-disk-prefix
pid=
user=$(whoami)
c="$WINEPREFIX/drive_c"
profile="$c/users/$user"
data="$profile/quendo"
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  "$WINESERVER" -k >/dev/null 2>&1
  umount "$data" 2>/dev/null
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

rm -rf "$WINEPREFIX"
cp -a "$shared" "$WINEPREFIX" || fail "could not copy the prefix"
for folder in Desktop Documents Downloads Music Pictures Videos; do
  rm -f "$profile/$folder"
  mkdir -p "$profile/$folder"
done
rm -rf "$data" && mkdir -p "$data"
mount -t tmpfs -o size=2m tmpfs "$data" 2>/dev/null || { echo "SKIP: cannot mount a small file system here"; exit 77; }

probe() { "$WINE64" "$QUENDO_BIN/index_probe.exe" "C:\\users\\$user\\quendo\\document_diagnose.index" "$1" 2>/dev/null | tr -d '\r'; }
log() { tr -d '\r' < "$data/quendo.diagnose" 2>/dev/null; }
ini() { iconv -f UTF-16LE -t UTF-8 "$data/quendo.ini" 2>/dev/null | tr -d '\r'; }
alive() { kill -0 "$pid" 2>/dev/null; }
{ printf '\xff\xfe'; printf '[participation]\r\ndump_file_list=1\r\nreporterip=127.0.0.1:9\r\n' | iconv -f UTF-8 -t UTF-16LE; } > "$data/quendo.ini"
work="$c/work"
mkdir -p "$work"
: > "$work/before.doc"

"$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1 &
pid=$!
"$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 180000 >/dev/null 2>&1 || fail "no window titled quendo"
for _ in $(seq 1200); do log | grep -qF 'log=&IndexFileName=' && break; alive || break; sleep 0.1; done
log | grep -qF 'log=&IndexFileName=' || fail "the first scan did not end"
[ -n "$(probe 'c:\work\before.doc')" ] || fail "the scan did not store before.doc"
echo "first scan stored; data folder: $(du -sk "$data" | cut -f1) KB used of 2048"

dd if=/dev/zero of="$data/filler" bs=4k >/dev/null 2>&1
echo "data folder full: $(df -k "$data" | awk 'NR==2 {print $4}') KB free"
for i in 1 2 3; do : > "$work/while full $i.doc"; sleep 1; done
sleep 15
alive || fail "the program ended while the disk was full"
"$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 5000 >/dev/null 2>&1 || fail "the window is gone while the disk was full"
stored=0
for i in 1 2 3; do [ -n "$(probe "c:\\work\\while full $i.doc")" ] && stored=$((stored + 1)); done
echo "while full: the program runs, $stored of 3 new files stored"
[ -n "$(probe 'c:\work\before.doc')" ] || fail "before.doc lost while the disk was full"

rm -f "$data/filler"
: > "$work/after room.doc"
start=$(date +%s)
done_at=
for _ in $(seq 1200); do
  all=1
  for f in "while full 1" "while full 2" "while full 3" "after room"; do
    [ -n "$(probe "c:\\work\\$f.doc")" ] || { all=; break; }
  done
  [ -n "$all" ] && { done_at=$(date +%s); break; }
  alive || fail "the program ended after room came back"
  sleep 0.1
done
[ -n "$done_at" ] || fail "files made while full or after are not indexed 120 s after room came back"
echo "room back: the files made while full and after are indexed within $((done_at - start)) s"

"$WINE64" "$QUENDO_BIN/winctl.exe" close quendo >/dev/null 2>&1
for _ in $(seq 600); do alive || break; sleep 0.1; done
alive && fail "process still runs after WM_CLOSE"
wait "$pid"
pid=
for category in software music video document picture other; do
  result=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('pragma integrity_check').fetchone()[0])" \
    "$data/${category}_diagnose.index" 2>&1)
  [ "$result" = ok ] || fail "$category: integrity check says $result"
done
echo "integrity check: ok in all six databases"
ini | grep -q '^dump_file_list=1$' || fail "quendo.ini lost its settings: $(ini | head -c 300)"
ini | grep -q '^last_scan_timestamp=' || fail "quendo.ini lost the scan time"
ls "$data" | grep -q '\.part$' && fail "temporary file left: $(ls "$data")"
echo "quendo.ini whole"
echo "PASS"
