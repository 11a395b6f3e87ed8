#!/usr/bin/env bash
# A forced crash of the test copy of quendo: with faultpost beside it the
# crash files are left and faultpost starts without arguments; the real
# faultpost then uploads them; without faultpost nothing is written.
set -u
ftp_server=$1
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

failures=0
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

work=$(mktemp -d "$WINEPREFIX/drive_c/crashtest.XXXXXX")
ftp_root=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work" "$ftp_root"
}
trap cleanup EXIT
win() { echo "C:\\${1#$WINEPREFIX/drive_c/}" | sed 's#/#\\#g'; }
run() { "$WINE64" "$@" </dev/null 2>/dev/null; }

data="$WINEPREFIX/drive_c/users/$(id -un)/quendo"
mkdir -p "$data"
tool="$QUENDO_BIN/wintool.exe"

program_folder() { # program_folder <name> [faultpost.exe to put beside]
  local dir="$work/$1"
  mkdir -p "$dir"
  cp "$QUENDO_BIN/quendo_crashtest.exe" "$dir/quendo.exe"
  cp "$QUENDO_BIN"/*.dll "$dir/" 2>/dev/null
  cp -r "$QUENDO_BIN/skin" "$dir/" 2>/dev/null
  [ -n "${2:-}" ] && cp "$2" "$dir/faultpost.exe"
  echo "$dir"
}

crash() { # crash <folder>: runs the test copy until it has crashed
  timeout 120 "$WINE64" "$1/quendo.exe" </dev/null >/dev/null 2>&1
}

# Without faultpost: the default handling follows, no files are written.
rm -f "$data/crash_dump.dmp" "$data/fsps.txt"
dir=$(program_folder bare)
# What the system does then is Wine's affair (its debugger may keep the
# process): only the files matter here.
timeout 30 "$WINE64" "$dir/quendo.exe" </dev/null >/dev/null 2>&1
check "crash without faultpost writes no dump" test ! -e "$data/crash_dump.dmp"
check "crash without faultpost writes no process list" test ! -e "$data/fsps.txt"
# Wine's debugger can keep that crashed copy alive, still holding the
# single-instance event: the next copy would start as a second instance and
# quit. Ending it by name has missed it on loaded machines, so the whole Wine
# session of this prefix ends (nothing else runs beside this script) and a
# new persistent server takes its place.
"$WINESERVER" -k </dev/null >/dev/null 2>&1
"$WINESERVER" -w </dev/null >/dev/null 2>&1
setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1
rm -f "$data/crash_dump.dmp" "$data/fsps.txt"

# With a stand-in faultpost: both files, and faultpost started bare.
dir=$(program_folder standin "$QUENDO_BIN/wintool.exe")
crash "$dir"
for _ in $(seq 50); do [ -e "$dir/faultpost.exe.started" ] && break; sleep 0.2; done
check "crash leaves crash_dump.dmp" test -s "$data/crash_dump.dmp"
check "the dump is a minidump" test "$(head -c 4 "$data/crash_dump.dmp")" = "MDMP"
check "crash leaves fsps.txt" test -e "$data/fsps.txt"
check "faultpost was started" test -e "$dir/faultpost.exe.started"
check "faultpost got no arguments" grep -Eqv '\.exe"? +[^ ]' "$dir/faultpost.exe.started"

# The real faultpost: Send Report packs and uploads, then restarts quendo.
mkdir -p "$ftp_root/opt/quendo_ftp"
/usr/bin/python3 "$ftp_server" "$ftp_root" "$work/port" quendo plumcider42x &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
run "$tool" ini "$(win "$data/quendo.ini")" crashftp1 "127.0.0.1:$(cat "$work/port")"
dir=$(program_folder real "$QUENDO_BIN/faultpost.exe")
crash "$dir"
check "faultpost dialog appears after the crash" run "$tool" wait "Sorvo桌面" 20000
if [ -n "${QUENDO_SHOTS:-}" ]; then import -window root "$QUENDO_SHOTS/faultpost_after_crash.png"; fi
# The restarted program must not crash again: put the stand-in in its place.
cp "$QUENDO_BIN/wintool.exe" "$dir/quendo.exe"
run "$tool" click "Sorvo桌面" 1
run "$tool" gone "Sorvo桌面" 30000
for _ in $(seq 100); do [ -n "$(ls "$ftp_root/opt/quendo_ftp")" ] && [ ! -e "$data/fsps.txt" ] && break; sleep 0.2; done
archive=$(ls "$ftp_root/opt/quendo_ftp" | head -n1)
check "the crash archive was uploaded" grep -Eq '^crash_1\.0\.0\.5_[0-9]{8}_[0-9]{9}_fs\.zip$' <<<"$archive"
check "it holds the dump and the process list" \
  /usr/bin/python3 -c "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); assert z.namelist()==['crash_dump.dmp','fsps.txt'], z.namelist(); assert z.read('crash_dump.dmp')[:4]==b'MDMP'" "$ftp_root/opt/quendo_ftp/$archive"
check "the crash files are gone" test ! -e "$data/crash_dump.dmp" -a ! -e "$data/fsps.txt"
# The restarted program leaves its mark once it runs, maybe seconds later.
for _ in $(seq 100); do [ -e "$dir/quendo.exe.started" ] && break; sleep 0.2; done
check "quendo was restarted" test -e "$dir/quendo.exe.started"

echo "$failures failed"
[ $failures -eq 0 ]
