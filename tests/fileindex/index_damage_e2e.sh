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

. "$(dirname "$0")/program_prefix.sh" damage-e2e-prefix
documents="$data/document_diagnose.index"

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
# only the damage can have the documents indexed again, and only they are:
# the scan's timings name the document database alone.
size=$(stat -c %s "$documents")
truncate -s $((size / 3)) "$documents"
cp "$documents" "$QUENDO_WINE_STATE/damage-e2e-cut"
start
wait_log 'log=&IndexFileName=' 1200 || fail "the documents were not indexed again: $(log | tail -n 3)"
check_run "$QUENDO_WINE_STATE/damage-e2e-cut" "cut to a third between two runs"
log | grep -qxE 'log=file index\|scan for the categories made anew alone: document\|timestamp=[0-9]+' ||
  fail "no record of a scan for the documents alone"
timings=$(log | grep '^log=&IndexFileName=' | sed 's/|timestamp=.*//')
[ "$(echo "$timings" | grep -o 'IndexFileName=[a-z_]*' | sort -u)" = "IndexFileName=document" ] ||
  fail "the scan after the repair stored other categories: $timings"
echo "the repaired category scanned alone: $(log | grep 'made anew alone' | sed 's/^log=//; s/|timestamp=.*//'); $timings"
close
rm -f "$QUENDO_WINE_STATE"/damage-e2e-random "$QUENDO_WINE_STATE"/damage-e2e-cut
[ "$(ls "$data" | grep -c '\.damaged$')" -eq 1 ] || fail "more than one damaged copy: $(ls "$data")"

for category in software music video document picture other; do
  answer=$(probe "$category" --check)
  [ "$answer" = ok ] || fail "$category database: integrity check says '$answer'"
done
echo "every database passes the integrity check"
echo "PASS"
