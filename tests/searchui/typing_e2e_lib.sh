# What the end-to-end scripts of the search box share: driving the real
# window with xdotool and winctl, waiting, and reading what the program
# wrote. Sourced after a script has set up its Wine environment; the
# functions read $data, $win, $install and $work when called, and call the
# script's own cleanup. A script redefines what it does differently.

winctl() { "$WINE64" "$QUENDO_BIN/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
fail() { echo "FAIL: $*"; cleanup; exit 1; }
log() { iconv -f GBK -t UTF-8 "$data/quendo.diagnose" 2>/dev/null; }
wait_for() {  # seconds command...
  local n=$(( $1 * 10 )); shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
key() { timeout 3 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"; xdotool key "$@"; }
# Types the keyword into the emptied box, one key at a time as a user does.
type_keyword() {
  winctl settext quendo 1010 ""
  timeout 3 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  # xdotool cannot type Chinese into the Wine window: such keywords are set.
  if LC_ALL=C grep -q '[^ -~]' <<<"$1"; then winctl settext quendo 1010 "$1"; else xdotool type --delay 60 "$1"; fi
  wait_for 10 bash -c "iconv -f GBK -t UTF-8 '$data/quendo.diagnose' | grep -q -F 'begin OnEditings $1 $2|'" \
    || fail "typing $1 ran no search in $2"
  sleep 0.5
}
launches() { grep -c . "$install/launch.txt" 2>/dev/null || echo 0; }
# Enter on the first row: the launcher is asked for exactly `want`.
enter_opens() {  # keyword want
  local before; before=$(launches)
  key Return
  wait_for 10 bash -c "[ \$(grep -c . '$install/launch.txt' 2>/dev/null || echo 0) -gt $before ]" \
    || fail "Enter after $1 opened nothing"
  local got; got=$(tail -n1 "$install/launch.txt" | tr -d '\r"')
  [ "$got" = "$2" ] || fail "Enter after $1 opened $got, not $2"
}
ini_set() {  # key value: the program reads the file at every search
  iconv -f UTF-16LE -t UTF-8 "$data/quendo.ini" | tr -d '\r' | grep -v "^$1=" | sed 's/^\xef\xbb\xbf//' \
    | sed "/^\[participation\]/a $1=$2" | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } \
    >"$work/ini" && cp "$work/ini" "$data/quendo.ini"
}
not_found() { grep -c -E "Type=ResultNotFound&SearchType=$1&InputText=$2(&|\$)" "$work/records.txt"; }
lower() { tr 'A-Z' 'a-z' <<<"$1"; }
