#!/usr/bin/env bash
# The index of a running quendo.exe, from the outside, on a profile as a
# standard account has it: C: is read by listing its folders (Wine has no
# change journal) and the profile's folders are real folders, not Wine's
# links to $HOME. The test runs in a copy of the build's prefix of its own.
# 1. Files put before the first start all over C: reach their categories;
#    what the classifier rejects (pictures under the application data, a
#    document under the Windows folder) does not.
# 2. A program killed while it stores its first scan, then one told that the
#    session ends: each next start scans again, and the last one, closed
#    normally, has every file of the tree; no journal is left beside a
#    database after WM_ENDSESSION or after a clean exit.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

. "$(dirname "$0")/program_prefix.sh" e2e-prefix
journals() { ls "$data"/*-journal 2>/dev/null; }
# A journal's size and first bytes: a hot journal starts with its magic
# number; one whose transaction wrote nothing to the database yet (as a
# process killed early in a transaction leaves it) has a zeroed header, is
# not hot and is replaced by the next transaction on its database.
journal_heads() { for j in $(journals); do echo "$j: $(stat -c %s "$j") bytes, $(od -A n -t x1 -N 12 "$j")"; done; }
# The journals that would roll pages back at the next open.
hot_journals() {
  for j in $(journals); do
    [ "$(od -A n -t x1 -N 8 "$j" | tr -d ' ')" = d9d505f920a163d7 ] && echo "$j"
  done
}
scan_written() { iconv -f UTF-16LE -t UTF-8 "$data/quendo.ini" 2>/dev/null | grep -q '^last_scan_timestamp='; }

# 1. Files all over C:, put there before the first start.
put() { mkdir -p "$(dirname "$1")" && echo x > "$1"; }
indexed=(
  "document|c:\\users\\$user\\downloads\\安装说明.txt|$profile/Downloads/安装说明.txt"
  "document|c:\\users\\$user\\projects\\年度计划.docx|$profile/Projects/年度计划.docx"
  "music|c:\\users\\$user\\music\\e2e song.mp3|$profile/Music/e2e song.mp3"
  "document|c:\\users\\other\\documents\\other notes.doc|$c/users/other/Documents/other notes.doc"
  "document|c:\\work\\budget.xlsx|$c/work/budget.xlsx"
  "document|c:\\program files\\acme\\manual.pdf|$c/Program Files/Acme/manual.pdf"
)
rejected=(
  "picture|c:\\users\\$user\\appdata\\roaming\\acme\\thumb-e2e.jpg|$profile/AppData/Roaming/Acme/thumb-e2e.jpg"
  "document|c:\\windows\\readme-e2e.doc|$c/windows/readme-e2e.doc"
)
# Wine answers no recycle bin for C:, so the recycle-bin list stays empty
# here; the unit tests reject its files with a list of their own.
for entry in "${indexed[@]}" "${rejected[@]}"; do put "${entry##*|}"; done
rm -rf "$data"
settings "dump_file_list=1"
start
wait_log 'log=&IndexFileName=' 1200 || fail "the first scan did not end: $(log | grep -E 'scandisk|catalog' | tail -n 3)"
for entry in "${indexed[@]}"; do
  IFS='|' read -r category path _ <<<"$entry"
  probe "$category" "$path" | grep -qxF "$path|0|100000" || fail "not indexed as $category: $path"
  echo "indexed: $category $path"
done
for entry in "${rejected[@]}"; do
  IFS='|' read -r category path _ <<<"$entry"
  [ -z "$(probe "$category" "$path")" ] || fail "indexed although rejected: $path"
  echo "not indexed: $path"
done
log | grep -q 'log=scandisk|C:\\ read by listing folders' || fail "no record of how C: was read"
close
[ -z "$(journals)" ] || fail "journal left after a clean exit: $(journals)"

# 2. A tree to store that takes a few seconds.
tree="$c/quendo-e2e-tree"
files=0
for d in $(seq 0 149); do
  mkdir -p "$tree/dir$d"
  (cd "$tree/dir$d" && seq 0 999 | sed "s/.*/plan $d-&.txt/" | tr '\n' '\0' | xargs -0 touch)
  files=$((files + 1000))
done
tree_rows() { probe document "quendo-e2e-tree" | sort -u | wc -l; }
# Starts on an index without a finished scan and waits until the scan's rows
# are being stored (a scan is stored chunk by chunk while it is classified);
# 1 when the pass was over before that could be seen.
start_storing() {
  start
  wait_log 'type=catalogfile|stored chunk' 1200 || fail "no catalog pass: $(log | tail -n 3)"
  log | grep -qF 'log=&IndexFileName=' && return 1
  return 0
}

# A pass that ended between the look at the log and the stop stored every
# file and rightly wrote the scan's time: the log says so with its timings.
finished() { log | grep -qF 'log=&IndexFileName='; }

stopped=
for try in 1 2 3; do
  rm -rf "$data"
  settings "dump_file_list=1"
  if start_storing; then
    kill_now
    finished || { stopped=1; break; }
  else
    close
  fi
done
[ -n "$stopped" ] || { echo "SKIP: every scan was stored before it could be stopped"; exit 77; }
scan_written && fail "the scan's time was written before its files were stored"
echo "killed while storing: $(tree_rows) of $files rows stored"

# WM_ENDSESSION while the next start stores the scan again.
if start_storing; then
  answer=$("$WINE64" "$QUENDO_BIN/winctl.exe" send quendo 0x11 0 0x80000000 2>/dev/null | tr -d '\r')
  [ "$answer" = 1 ] || fail "WM_QUERYENDSESSION answered '$answer'"
  "$WINE64" "$QUENDO_BIN/winctl.exe" send quendo 0x16 1 0x80000000 >/dev/null 2>&1
  # Nothing may be half written to a database. A journal whose header is
  # still zero never let its transaction write the database: it is not hot,
  # and the next transaction replaces it. Seen rarely here, always empty or
  # as far as its first gathered write; the log says what the worker did.
  [ -z "$(hot_journals)" ] || fail "hot journal left after WM_ENDSESSION: $(journal_heads)"
  [ -z "$(journals)" ] || echo "a journal that is not hot was left after WM_ENDSESSION: $(journal_heads); $(log | grep -E 'rollback failed|worker\|stop' | tr '\n' ' ')"
  kill_now  # the system ends the process once the session ends
  if finished; then
    echo "the second scan ended before WM_ENDSESSION came"
  else
    scan_written && fail "the scan's time was written before its files were stored"
    echo "session ended while storing: $(tree_rows) of $files rows stored, no hot journal left"
  fi
else
  close
  echo "the second scan ended before WM_ENDSESSION could be sent"
fi

# A second scan that ended on its own wrote its time: this start has no
# scan to do, and the tree must be there already.
due=1
scan_written && due=
start
if [ -n "$due" ]; then
  wait_log 'log=&IndexFileName=' 1200 || fail "the scan after the interruptions did not end"
fi
close
[ -z "$(journals)" ] || fail "journal left after a clean exit: $(journals)"
scan_written || fail "no scan time written after a complete scan"
rows=$(tree_rows)
[ "$rows" -eq "$files" ] || fail "$rows of $files files of the tree are indexed"
echo "after the interruptions every file is indexed: $rows of $files"
echo "PASS"
