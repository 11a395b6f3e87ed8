#!/usr/bin/env bash
# A damaged document database under a running quendo.exe, in a prefix of its
# own: (a) random bytes where the database belongs at the first start, (b)
# the database cut to a third between two runs. Each time the program keeps
# running, the music database keeps its rows, the documents are indexed again
# without the user doing anything, the damaged file is kept once beside the
# new one, one log record says what happened, and every database passes
# SQLite's integrity check at the end.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

shared=$WINEPREFIX
export WINEPREFIX=$QUENDO_WINE_STATE/damage-e2e-prefix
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
documents="$data/document_diagnose.index"

probe() { "$WINE64" "$QUENDO_BIN/index_probe.exe" "C:\\users\\$user\\quendo\\$1_diagnose.index" "$2" 2>/dev/null | tr -d '\r'; }
settings() {  # the settings file is UTF-16 with a byte-order mark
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
  rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "exit code $rc"
}

put() { mkdir -p "$(dirname "$1")" && echo x > "$1"; }
put "$profile/Downloads/修复说明.txt"
put "$profile/Music/damage song.mp3"
mkdir -p "$profile/Documents/reports"
(cd "$profile/Documents/reports" && seq 0 1999 | sed 's/.*/report &.doc/' | tr '\n' '\0' | xargs -0 touch)
doc="c:\\users\\$user\\downloads\\修复说明.txt"
song="c:\\users\\$user\\music\\damage song.mp3"

# After a run: the documents and the song are indexed, the damaged file is
# kept as it was, and the log has one record of the damage.
check_run() {
  local kept=$1 what=$2
  probe document "$doc" | grep -qxF "$doc|0|100000" || fail "$what: the document is not indexed again"
  reports=$(probe document "documents\\reports\\report " | wc -l)
  [ "$reports" -eq 2000 ] || fail "$what: $reports of 2000 reports indexed again"
  probe music "$song" | grep -qxF "$song|0|100000" || fail "$what: the song is not in the music database"
  cmp -s "$kept" "$documents.damaged" || fail "$what: the damaged file is not kept beside the database"
  records=$(log | grep -c 'document database damaged')
  [ "$records" -eq 1 ] || fail "$what: $records log records of the damage: $(log | grep damaged)"
  "$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 1000 >/dev/null 2>&1 || fail "$what: the window is gone"
  echo "$what: $(log | grep 'document database damaged' | sed 's/^log=//; s/|timestamp=.*//')"
}

# (a) Random bytes where the document database belongs, at the first start.
rm -rf "$data"
settings "dump_file_list=1"
head -c 40000 /dev/urandom > "$documents"
cp "$documents" "$QUENDO_WINE_STATE/damage-e2e-random"
start
wait_log 'log=&IndexFileName=' 1200 || fail "the first scan did not end: $(log | tail -n 3)"
check_run "$QUENDO_WINE_STATE/damage-e2e-random" "random bytes at the first start"
close

# (b) The database cut to a third between two runs: the scan is not due, so
# only the damage can have the documents indexed again.
size=$(stat -c %s "$documents")
truncate -s $((size / 3)) "$documents"
cp "$documents" "$QUENDO_WINE_STATE/damage-e2e-cut"
start
wait_log 'log=&IndexFileName=' 1200 || fail "the documents were not indexed again: $(log | tail -n 3)"
check_run "$QUENDO_WINE_STATE/damage-e2e-cut" "cut to a third between two runs"
close
rm -f "$QUENDO_WINE_STATE"/damage-e2e-random "$QUENDO_WINE_STATE"/damage-e2e-cut
[ "$(ls "$data" | grep -c '\.damaged$')" -eq 1 ] || fail "more than one damaged copy: $(ls "$data")"

for category in software music video document picture other; do
  answer=$(probe "$category" --check)
  [ "$answer" = ok ] || fail "$category database: integrity check says '$answer'"
done
echo "every database passes the integrity check"
echo "PASS"
