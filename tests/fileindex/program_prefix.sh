# What the index's end-to-end scripts share, sourced after the Wine harness's
# env.sh: a copy of the build's prefix of their own, named by the caller,
# whose profile folders are real folders (not Wine's links to $HOME), and the
# quendo.exe running in it.
#   . program_prefix.sh <prefix folder name>
# Sets WINEPREFIX, user, c (drive C:), profile, data (the data folder) and
# pid; a script that needs more done before the prefix goes defines
# on_cleanup.
shared=$WINEPREFIX
export WINEPREFIX=$QUENDO_WINE_STATE/$1
pid=
# A failure shows the end of the program's log: CI keeps nothing else.
fail() {
  echo "FAIL: $*"
  echo "the log's last records:"
  log | tail -n 25
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  exit 1
}
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  "$WINESERVER" -k >/dev/null 2>&1
  declare -F on_cleanup >/dev/null && on_cleanup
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

# The rows of a category's database that hold the keyword.
probe() { "$WINE64" "$QUENDO_BIN/index_probe.exe" "C:\\users\\$user\\quendo\\$1_diagnose.index" "$2" 2>/dev/null | tr -d '\r'; }
settings() {  # the settings file is UTF-16 with a byte-order mark
  mkdir -p "$data"
  { printf '\xff\xfe'; { printf '[participation]\r\n'; printf '%s\r\n' "$@"; } | iconv -f UTF-8 -t UTF-16LE; } > "$data/quendo.ini"
}
log() { tr -d '\r' < "$data/quendo.diagnose" 2>/dev/null; }
start() {
  "$WINE64" "$QUENDO_BIN/quendo.exe" >/dev/null 2>&1 &
  pid=$!
  "$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 180000 >/dev/null 2>&1 || fail "no window titled quendo"
}
# Waits until the log holds the text, $2 tenths of a second at most; 1 after
# the time-out or once the program is gone.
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
kill_now() {
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}
