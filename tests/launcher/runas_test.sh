#!/usr/bin/env bash
# runas.exe refuses malformed command lines with exit code 2 and takes well
# formed ones (recorded through QUENDO_LAUNCH_TRACE instead of being run).
# winctl passes the parameter text untouched, as ShellExecute does.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
fail() { echo "FAIL: $*"; exit 1; }
dir=runas-test-$$
mkdir -p "$WINEPREFIX/drive_c/$dir"
cp "$QUENDO_BIN/runas.exe" "$WINEPREFIX/drive_c/$dir/"
trace_unix=$WINEPREFIX/drive_c/$dir/trace.txt
export QUENDO_LAUNCH_TRACE="C:\\$dir\\trace.txt"
trap 'rm -rf "$WINEPREFIX/drive_c/$dir"' EXIT

run() { "$WINE64" "$QUENDO_BIN/winctl.exe" run "C:\\$dir\\runas.exe" "$1" </dev/null 2>/dev/null | tr -d '\r'; }

[ "$(run '')" = 2 ] || fail "empty command line accepted"
[ "$(run 'c:\a.txt')" = 2 ] || fail "unquoted item accepted"
[ "$(run '"a" "b" "c"')" = 2 ] || fail "three items accepted"
[ "$(run '"C:\b\browser.exe" ""')" = 2 ] || fail "empty address accepted"
[ -s "$trace_unix" ] && fail "a refused command line was recorded"

[ "$(run '"C:\dir\a b.txt"')" = 0 ] || fail "one quoted item refused"
[ "$(run '"C:\b\browser.exe" "http://x/s?wd=%61"')" = 0 ] || fail "browser and address refused"
[ "$(run '"" "http://x/"')" = 0 ] || fail "empty browser refused"
expected=$'"C:\\dir\\a b.txt"\n"C:\\b\\browser.exe" "http://x/s?wd=%61"\n"" "http://x/"'
got=$(tr -d '\r' <"$trace_unix")
[ "$got" = "$expected" ] || fail "trace was: $got"
echo PASS
