#!/usr/bin/env bash
# Files removed in a burst that the change monitor's buffer cannot hold leave
# the index of a running quendo.exe all the same. The program starts on an
# empty data folder whose last scan lies 700 s back (past the least pause
# before a rescan after lost changes, well within the scan interval), so no
# scan runs at first and the walker lists the Desktop: 400 documents and two
# songs with long names, and a document that stays. Once all are indexed, the
# 400 documents and one song are removed at once. The log must say that the
# watch of C: lost its changes and that C: was read again; then none of the
# removed files may be left in any database, and the files that stay keep
# their rows as they were.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

. "$(dirname "$0")/program_prefix.sh" overflow-e2e-prefix
desk="$profile/Desktop"
stem="a document whose long name fills the buffer"
(cd "$desk" && seq 0 399 | sed "s/.*/$stem &.doc/" | tr '\n' '\0' | xargs -0 touch)
: > "$desk/a song removed with them.mp3"
: > "$desk/a song that stays.mp3"
: > "$desk/stays.doc"
win() { echo "c:\\users\\$user\\desktop\\$1"; }
removed() { probe document "$stem" | wc -l; }
settings "dump_file_list=1" "last_scan_timestamp=$(( $(date +%s) - 700 ))"
start

for _ in $(seq 1200); do
  [ "$(removed)" -eq 400 ] && [ -n "$(probe music "$(win "a song removed")")" ] && [ -n "$(probe document "$(win stays.doc)")" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
[ "$(removed)" -eq 400 ] || fail "$(removed) of 400 documents indexed by the walker"
stays_doc=$(probe document "$(win stays.doc)")
stays_song=$(probe music "$(win "a song that stays")")
[ -n "$stays_doc" ] && [ -n "$stays_song" ] || fail "the files that stay are not indexed"
log | grep -qF "type=scandisk|begin scan disk" && fail "a scan ran before the removal"

rm -f "$desk/$stem "*.doc "$desk/a song removed with them.mp3"
wait_log "lost its changes" 300 || fail "the watch did not lose its changes"
wait_log "type=scandisk|end scan disk" 1800 || fail "C: was not read again"
for _ in $(seq 300); do
  [ "$(removed)" -eq 0 ] && [ -z "$(probe music "$(win "a song removed")")" ] && break
  sleep 0.1
done
log | grep -E "lost its changes|after lost changes|read by listing|end scan disk" | sed 's/^log=//; s/|timestamp=.*//; s/^/  /'
left=$(removed)
[ "$left" -eq 0 ] || fail "$left of 400 removed documents still in the index"
[ -z "$(probe music "$(win "a song removed")")" ] || fail "the removed song is still in the index"
[ "$(probe document "$(win stays.doc)")" = "$stays_doc" ] || fail "the document that stays changed: $(probe document "$(win stays.doc)")"
[ "$(probe music "$(win "a song that stays")")" = "$stays_song" ] || fail "the song that stays changed"
close
for category in software music video document picture other; do
  [ "$(probe "$category" --check)" = ok ] || fail "$category database fails its integrity check"
done
echo "PASS"
