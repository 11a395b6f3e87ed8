#!/usr/bin/env bash
# The program on Windows 7 SP1: in a copy of the build's prefix with Wine's
# own Windows version set to Windows 7, quendo.exe, installed on C:, starts
# and reports Windows 7 in its Login record, indexes a document put on the
# Desktop before the start, finds it by a typed keyword and opens it with
# Enter through its launcher. What needs a later Windows steps aside without
# an error, and the log says so once each: drawing at the system's
# resolution instead of per monitor, and no Apps folder.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)

on_cleanup() {
  [ -n "${sink:-}" ] && kill "$sink" 2>/dev/null
  rm -rf "${work:-}"
}
. "$here/../fileindex/program_prefix.sh" windows7-prefix
work=$(mktemp -d)
"$WINE_TOOLS" reg add 'HKCU\Software\Wine' /v Version /d win7 /f </dev/null >/dev/null 2>&1 \
  || fail "could not set Wine's Windows version"

install="$c/qwin7"
mkdir -p "$install"
cp -r "$QUENDO_BIN"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
echo "plan" >"$profile/Desktop/win7计划书.txt"
want="c:\\users\\$user\\desktop\\win7计划书.txt"

python3 "$here/../searchui/udp_sink.py" "$work/records.txt" >"$work/port" &
sink=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "no record sink"
settings "reporterip=127.0.0.1:$(cat "$work/port")" "HideMainDlgAfterRunPrg=0" "SearchType=document"

export QUENDO_LAUNCH_TRACE='C:\qwin7\launch.txt'
"$WINE64" 'C:\qwin7\quendo.exe' >/dev/null 2>&1 &
pid=$!
"$WINE64" "$QUENDO_BIN/winctl.exe" find quendo 180000 >/dev/null 2>&1 || fail "no window titled quendo"
echo "started"
for _ in $(seq 100); do grep -q 'Type=Login' "$work/records.txt" 2>/dev/null && break; sleep 0.1; done
login=$(grep -m1 'Type=Login' "$work/records.txt" 2>/dev/null)
[[ "$login" == *"OSVersion=Microsoft Windows 7 "*"(Build 7601)"* ]] || fail "not Windows 7 SP1 to the program: $login"
echo "Login record: $login"

for _ in $(seq 600); do
  probe document "$want" | grep -qF "$want|" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  sleep 0.2
done
probe document "$want" | grep -qF "$want|" || fail "the document was not indexed: $(log | grep -E 'scandisk|catalog' | tail -n 3)"
echo "indexed: $want"

"$WINE64" "$QUENDO_BIN/winctl.exe" settext quendo 1010 "win7计划" >/dev/null 2>&1
wait_log 'begin OnEditings win7' 100 || fail "typing ran no search"
win=$(xdotool search --name '^quendo$' | head -n1)
timeout 3 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key Return
for _ in $(seq 100); do [ -s "$install/launch.txt" ] && break; sleep 0.1; done
opened=$(tr -d '\r"' <"$install/launch.txt" 2>/dev/null | tail -n1)
[ "$opened" = "$want" ] || fail "Enter opened '$opened', not $want"
echo "searched and opened: $opened"

display='log=display|no resolution per monitor before Windows 8.1'
apps='log=catalog|no Apps folder before Windows 8'
wait_log "$apps" 300 || fail "no record of the Apps folder stepping aside"
close
for line in "$display" "$apps"; do
  n=$(log | grep -cF -- "$line")
  [ "$n" = 1 ] || fail "logged $n times, not once: $line"
  log | grep -F -- "$line" | cut -d'|' -f1-2
done
errors=$(log | grep -iE 'fail|error' | grep -v 'journal error')
[ -z "$errors" ] || fail "errors in the log: $errors"
echo "PASS"
