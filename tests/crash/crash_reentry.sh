#!/usr/bin/env bash
# The crash filter entered a second time while it is at work (see
# crash_reentry.cpp): a fault inside the filter ends the process at once; two
# threads crashing together leave one report, made by the first. Each run is
# from a folder of its own with a stand-in faultpost beside it and stand-in
# "tasklist.exe" programs where a search by bare name would find them (the
# program's folder and the current one): the process list must come from the
# system's own.
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

failures=0
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

work=$(mktemp -d "$WINEPREFIX/drive_c/reentry.XXXXXX")
trap 'rm -rf "$work"' EXIT
win() { echo "C:\\${1#$WINEPREFIX/drive_c/}" | sed 's#/#\\#g'; }

# run <mode>: lays out the folders, runs the program for at most 40 s from
# the current folder $cur; sets $rc (124 when it had to be stopped).
run() {
  dir=$work/$1/program cur=$work/$1/current data=$work/$1/data
  mkdir -p "$dir" "$cur" "$data"
  cp "$QUENDO_BIN/crash_reentry.exe" "$dir/"
  cp "$QUENDO_BIN/wintool.exe" "$dir/faultpost.exe"
  cp "$QUENDO_BIN/wintool.exe" "$dir/tasklist.exe"
  cp "$QUENDO_BIN/wintool.exe" "$cur/tasklist.exe"
  (cd "$cur" && timeout 40 "$WINE64" "$dir/crash_reentry.exe" "$1" "$(win "$data")\\" </dev/null >/dev/null 2>&1)
  rc=$?
  [ "$rc" = 124 ] && "$WINE64" taskkill.exe /f /im crash_reentry.exe </dev/null >/dev/null 2>&1
  # The reporter and the process list are started, not waited for.
  for _ in $(seq 50); do [ -e "$dir/faultpost.exe.started" ] && break; sleep 0.1; done
}

# Wine passes the low byte of the exit code on: 5 of 0xC0000005, the access
# violation that ended the process. Under qemu's i386 emulator Wine reports
# the same fault as 0xC000001D, whose low byte is 29.
fault_code=5
[ "${QUENDO_BITS:-64}" = 32 ] && fault_code=29
run fault-in-filter
check "a fault inside the filter ends the process" test "$rc" != 124
check "with the code of the fault" test "$rc" = "$fault_code"
check "and starts no report it could not make" test ! -e "$dir/faultpost.exe.started"

run two-threads
check "two crashing threads end the process" test "$rc" != 124
check "with the code of the fault" test "$rc" = "$fault_code"
check "the first one's report is made" test -e "$dir/faultpost.exe.started"
check "with its dump" test "$(head -c 4 "$data/crash_dump.dmp" 2>/dev/null)" = "MDMP"
# Wine's tasklist.exe lists nothing: only where it came from can be seen.
check "and a process list" test -e "$data/fsps.txt"
check "no tasklist.exe of the program's folder ran" test ! -e "$dir/tasklist.exe.started"
check "no tasklist.exe of the current folder ran" test ! -e "$cur/tasklist.exe.started"

echo "$failures failed"
[ $failures -eq 0 ]
