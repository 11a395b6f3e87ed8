#!/usr/bin/env bash
# winctl finds the running program's window by title, reads its place, and
# closes it with WM_CLOSE; unknown windows and bad command lines fail.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
winctl() { "$WINE64" "$QUENDO_BIN/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
fail() { echo "FAIL: $*"; exit 1; }

winctl rect "no such window title" && fail "rect of a missing window succeeded"
winctl post quendo notanumber; [ $? -eq 2 ] || fail "bad number not refused"
winctl bogus quendo; [ $? -eq 2 ] || fail "unknown command not refused"
winctl ownedrect quendo; [ $? -eq 2 ] || fail "ownedrect without a class not refused"
winctl trayclick notanumber; [ $? -eq 2 ] || fail "bad icon handle not refused"
winctl trayclick 0x1; [ $? -eq 1 ] || fail "a window that is no tray icon was clicked"

"$WINE64" "$QUENDO_BIN/quendo.exe" </dev/null >/dev/null 2>&1 &
prog=$!
winctl find quendo 30000 || { kill $prog; fail "window never appeared"; }
rect=$(winctl rect quendo) || fail "rect failed"
set -- $rect
[ $# -eq 4 ] && [ "$3" -gt "$1" ] && [ "$4" -gt "$2" ] || fail "bad rectangle: $rect"
winctl close quendo || fail "close failed"
winctl gone quendo 30000 || fail "window still there after WM_CLOSE"
for _ in $(seq 100); do kill -0 $prog 2>/dev/null || break; sleep 0.1; done
kill -0 $prog 2>/dev/null && { kill $prog; fail "program did not end"; }
echo PASS
