#!/usr/bin/env bash
# faultpost as a program: its command line, the --file upload of player mode,
# and the dialog of quendo mode sending (or not) the crash files to a local
# FTP server.
set -u
ftp_server=$1
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

failures=0
check() { # check <description> <command...>
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

work=$(mktemp -d "$WINEPREFIX/drive_c/fptest.XXXXXX")
ftp_root=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work" "$ftp_root"
}
trap cleanup EXIT

win() { echo "C:\\${1#$WINEPREFIX/drive_c/}" | sed 's#/#\\#g'; }
run() { "$WINE64" "$@" </dev/null 2>"$work/stderr"; }
# A restarted program leaves its mark when it has started, which can take
# seconds after faultpost has ended.
started() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.2; done; return 1; }

cp "$QUENDO_BIN/faultpost.exe" "$work/"
cp "$QUENDO_BIN/wintool.exe" "$work/"
cp "$QUENDO_BIN/wintool.exe" "$work/quendo.exe"
fp="$work/faultpost.exe"
tool="$work/wintool.exe"

# Command line.
out=$(run "$fp" --help); rc=$?
check "--help exits 0" test $rc -eq 0
check "--help prints the usage" grep -q '^Usage: faultpost \[OPTIONS\]\.\.\.' <<<"$out"
check "--help lists --file" grep -q -- '--file=STRING  the file should be upload' <<<"$out"
out=$(run "$fp" -V); rc=$?
check "-V exits 0" test $rc -eq 0
check "-V prints the version line" test "$(head -n1 <<<"$out")" = "faultpost 0.0.0.1.20081027"
run "$fp" --silent --silent >/dev/null; rc=$?
check "--silent twice fails" test $rc -ne 0
check "--silent twice says so" grep -q "faultpost: \`--silent' option given more than once" "$work/stderr"

# Local FTP server with both products' accounts.
mkdir -p "$ftp_root/log" "$ftp_root/opt/quendo_ftp"
/usr/bin/python3 "$ftp_server" "$ftp_root" "$work/port" quendo plumcider42x YpvvdttgGunoH quartzhollow &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
profile="$WINEPREFIX/drive_c/users/$(id -un)"
data="$profile/quendo"
mkdir -p "$data"
ini=$(win "$data/quendo.ini")
run "$tool" ini "$ini" crashftp1 "127.0.0.1:$port"
run "$tool" ini "$ini" crashftp2 "127.0.0.1:$port"

# Player mode, one given file: archived beside it, uploaded, archive deleted.
printf 'player log' >"$work/report.log"
run "$fp" "--file=$(win "$work/report.log")"; rc=$?
check "--file answers 1 when uploaded" test $rc -eq 1
uploaded=$(ls "$ftp_root/log" 2>/dev/null)
check "--file archive reached the folder log" grep -Eq '^report\.log_1\.0\.0\.5_[0-9]{8}_[0-9]{9}_fs\.zip$' <<<"$uploaded"
check "--file archive holds the bare file" \
  /usr/bin/python3 -c "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); assert z.namelist()==['report.log']; assert z.read('report.log')==b'player log'" "$ftp_root/log/$uploaded"
check "--file keeps the source" test -f "$work/report.log"
check "--file deletes its archive" test -z "$(ls "$work" | grep '\.zip$')"
run "$fp" "--file=$(win "$work/missing.log")"; rc=$?
check "--file of a missing file answers 0" test $rc -eq 0

# Quendo mode: the dialog, Send Report with the restart box ticked.
head -c 8192 /dev/urandom >"$data/crash_dump.dmp"
: >"$data/fsps.txt"
"$WINE64" "$fp" </dev/null >/dev/null 2>&1 &
fp_pid=$!
check "dialog appears" run "$tool" wait "Sorvo桌面" 15000
check "dialog shows the quendo header" grep -q "Quendo 遇到问题需要关闭" <(run "$tool" text "Sorvo桌面" 1005)
check "restart box says so" grep -q "重新运行程序" <(run "$tool" text "Sorvo桌面" 1002)
run "$tool" click "Sorvo桌面" 1
wait $fp_pid; rc=$?
check "Send Report exits 1" test $rc -eq 1
archive=$(ls "$ftp_root/opt/quendo_ftp" 2>/dev/null | head -n1)
check "crash archive name" grep -Eq '^crash_1\.0\.0\.5_[0-9]{8}_[0-9]{9}_fs\.zip$' <<<"$archive"
check "crash archive holds the two bare entries" \
  /usr/bin/python3 -c "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); assert z.namelist()==['crash_dump.dmp','fsps.txt'], z.namelist(); assert len(z.read('crash_dump.dmp'))==8192" "$ftp_root/opt/quendo_ftp/$archive"
check "crash files removed" test ! -e "$data/crash_dump.dmp" -a ! -e "$data/fsps.txt"
check "local archive removed" test -z "$(ls "$data" | grep '^crash_.*\.zip$')"
check "quendo restarted" started "$work/quendo.exe.started"

# Closed without sending: nothing uploaded, files removed, exit 0.
rm -f "$ftp_root/opt/quendo_ftp/"* "$work/quendo.exe.started"
echo dump >"$data/crash_dump.dmp"
echo list >"$data/fsps.txt"
"$WINE64" "$fp" </dev/null >/dev/null 2>&1 &
fp_pid=$!
run "$tool" close "Sorvo桌面" 15000
wait $fp_pid; rc=$?
check "closing exits 0" test $rc -eq 0
check "closing uploads nothing" test -z "$(ls "$ftp_root/opt/quendo_ftp")"
check "closing removes the crash files" test ! -e "$data/crash_dump.dmp" -a ! -e "$data/fsps.txt"
check "closing restarts nothing" test ! -e "$work/quendo.exe.started"

echo "$failures failed"
[ $failures -eq 0 ]
