#!/usr/bin/env bash
# The updater against a local update service: the check, download and digest
# rules (update_online_test.exe), then the next start of the real program
# with a pending installer: dialog 233 and "需要", dialog 234.
set -u
server=$1
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

failures=0
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

work=$(mktemp -d "$WINEPREFIX/drive_c/updtest.XXXXXX")
server_pid=
quendo_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$quendo_pid" ] && kill "$quendo_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
win() { echo "C:\\${1#$WINEPREFIX/drive_c/}" | sed 's#/#\\#g'; }
run() { "$WINE64" "$@" </dev/null 2>/dev/null; }

mkdir -p "$work/served"
/usr/bin/python3 "$server" "$work/served" "$work/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

QUENDO_TEST_HTTP="http://127.0.0.1:$port" QUENDO_TEST_HTTP_DIR=$(win "$work/served") \
  "$WINE64" "$QUENDO_BIN/update_online_test.exe" </dev/null 2>&1 | grep -Ev '^\[ (RUN|      OK) '
check "update service tests pass" test "${PIPESTATUS[0]}" -eq 0

# The next start of the program with a pending installer.
data="$WINEPREFIX/drive_c/users/$(id -un)/quendo"
mkdir -p "$data"
ini=$(win "$data/quendo.ini")
tool="$QUENDO_BIN/wintool.exe"
installer="$data/quendo-setup_1.2.0.28.exe"
run "$tool" ini "$ini" updateserver "http://127.0.0.1:$port"
# The program's own check finds nothing new while these starts are tested.
echo '{"way":"none"}' >"$work/served/answer.json"

# Waits up to 30 s for the program to end; one that hangs is ended.
wait_exit() {
  for _ in $(seq 150); do kill -0 "$quendo_pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$quendo_pid" 2>/dev/null; then kill "$quendo_pid"; fi
  wait "$quendo_pid"
}

start_with_pending() { # start_with_pending <way> [program folder]
  cp "$tool" "$installer"
  rm -f "$installer.started"
  sha=$(sha1sum "$installer" | cut -d' ' -f1)
  run "$tool" ini "$ini" update "$1"
  run "$tool" ini "$ini" uptfile "$(win "$installer")"
  run "$tool" ini "$ini" UptfileSha1 "$sha"
  "$WINE64" "${2:-$QUENDO_BIN}/quendo.exe" </dev/null >/dev/null 2>&1 &
  quendo_pid=$!
}

start_with_pending 2
check "prompt dialog 233 appears" run "$tool" wait "提示升级" 30000
check "233 asks the question" grep -q "Sorvo桌面有最新版本可用,需要更新吗?" <(run "$tool" text "提示升级" 1040)
[ -n "${QUENDO_SHOTS:-}" ] && import -window root "$QUENDO_SHOTS/update_233.png"
run "$tool" click "提示升级" 1
wait_exit; rc=$?
check "quendo exits 0 after starting the installer" test $rc -eq 0
for _ in $(seq 50); do [ -e "$installer.started" ] && break; sleep 0.2; done
check "installer started with no_args" grep -q "no_args" "$installer.started"
# The file is UTF-16 when the program made it, ANSI when wintool made it first.
check "update reset to 0" grep -aq "update=0" <(cat "$data/quendo.ini"; iconv -f UTF-16 -t UTF-8 "$data/quendo.ini" 2>/dev/null)

start_with_pending 1
check "forced dialog 234 appears" run "$tool" wait "强制升级" 30000
check "234 announces the update" grep -q '点击"确定",安装新版本' <(run "$tool" text "强制升级" 1040)
[ -n "${QUENDO_SHOTS:-}" ] && import -window root "$QUENDO_SHOTS/update_234.png"
run "$tool" close "强制升级"
wait_exit; rc=$?
check "closing 234 still installs: quendo exits 0" test $rc -eq 0
for _ in $(seq 50); do [ -e "$installer.started" ] && break; sleep 0.2; done
check "forced installer started" grep -q "no_args" "$installer.started"

# Accepting an update while the worker is busy with a first scan, from a copy
# of the program with a stand-in faultpost beside it: the way out after the
# installer started runs the shutdown order, so nothing faults on the way.
prog="$work/prog"
mkdir -p "$prog"
cp "$QUENDO_BIN/quendo.exe" "$QUENDO_BIN"/*.dll "$prog/"
cp -r "$QUENDO_BIN/skin" "$prog/"
cp "$tool" "$prog/faultpost.exe"
for round in 1 2 3; do
  rm -f "$data/crash_dump.dmp" "$data/fsps.txt" "$prog/faultpost.exe.started" "$data"/*_diagnose.index
  start_with_pending 1 "$prog"
  run "$tool" wait "强制升级" 30000 && run "$tool" close "强制升级"
  wait_exit; rc=$?
  check "round $round: quendo exits 0 after starting the installer" test $rc -eq 0
  for _ in $(seq 25); do [ -e "$installer.started" ] && break; sleep 0.2; done
  check "round $round: installer started" test -e "$installer.started"
  sleep 2  # a fault on the way out would have started faultpost by now
  check "round $round: no crash_dump.dmp" test ! -e "$data/crash_dump.dmp"
  check "round $round: no fsps.txt" test ! -e "$data/fsps.txt"
  check "round $round: faultpost not started" test ! -e "$prog/faultpost.exe.started"
  check "round $round: log ends with the shutdown order" grep -aq "shutdown|done" "$data/quendo.diagnose"
done

run "$tool" ini "$ini" updateserver ""
rm -f "$installer" "$installer.started"
echo "$failures failed"
[ $failures -eq 0 ]
