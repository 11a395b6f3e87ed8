#!/usr/bin/env bash
# The real installer, silently under Wine: it installs a working Quendo under
# Program Files with a Start-menu shortcut, and its uninstaller removes what
# it installed and keeps the user's data folder; on a Windows older than
# 7 SP1 it installs nothing.
set -u
setup=$1
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"

failures=0
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

# The 32-bit installer on 64-bit Windows installs under Program Files (x86).
if [ "${QUENDO_BITS:-64}" = 32 ]; then
  dir="$WINEPREFIX/drive_c/Program Files (x86)/Quendo"
else
  dir="$WINEPREFIX/drive_c/Program Files/Quendo"
fi
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quendo"
data="$WINEPREFIX/drive_c/users/$(id -un)/quendo"
winctl="$QUENDO_BIN/winctl.exe"
work=$(mktemp -d "$WINEPREFIX/drive_c/setup.XXXXXX")
quendo_pid=
cleanup() {
  [ -n "$quendo_pid" ] && kill "$quendo_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# On a Windows older than 7 SP1 (Wine set to Vista for this copy alone) it
# installs nothing and ends with ERROR_OLD_WIN_VERSION, 1150, of which Wine
# passes on the low byte.
vista='HKCU\Software\Wine\AppDefaults\setup-on-vista.exe'
cp "$setup" "$work/setup-on-vista.exe"
"$WINE_TOOLS" reg add "$vista" /v Version /d vista /f </dev/null >/dev/null 2>&1
timeout 120 "$WINE64" "$work/setup-on-vista.exe" /S </dev/null >/dev/null 2>&1; rc=$?
"$WINE_TOOLS" reg delete "$vista" /f </dev/null >/dev/null 2>&1
check "setup on Vista ends with ERROR_OLD_WIN_VERSION" test $rc -eq $((1150 & 255))
check "setup on Vista installs nothing" test ! -e "$dir"

# Started from a drive, as the updater starts it from the data folder.
cp "$setup" "$work/"
timeout 120 "$WINE64" "$work/$(basename "$setup")" /S no_args </dev/null >/dev/null 2>&1; rc=$?
check "silent setup succeeds" test $rc -eq 0
for f in quendo.exe nicsnap.dll sealkit.dll faultpost.exe runas.exe uninst.exe; do
  check "installs $f" test -f "$dir/$f"
done
check "installs the skin" test -f "$dir/skin/quendo.ico"
check "Start-menu shortcut" test -f "$menu/Quendo.lnk"

"$WINE64" "$dir/quendo.exe" </dev/null >/dev/null 2>&1 &
quendo_pid=$!
check "installed quendo shows its window" "$WINE64" "$winctl" find quendo 30000
[ -n "${QUENDO_SHOTS:-}" ] && import -window root "$QUENDO_SHOTS/installed_quendo.png"
"$WINE64" "$winctl" close quendo >/dev/null 2>&1
for _ in $(seq 100); do kill -0 $quendo_pid 2>/dev/null || break; sleep 0.2; done
kill $quendo_pid 2>/dev/null
wait $quendo_pid 2>/dev/null
quendo_pid=

mkdir -p "$data"
check "data folder exists before uninstalling" test -d "$data"
timeout 120 "$WINE64" "$dir/uninst.exe" /S </dev/null >/dev/null 2>&1
# The uninstaller runs on from a copy of itself: wait for it to finish.
for _ in $(seq 150); do [ -e "$dir" ] || [ -e "$menu" ] || break; sleep 0.2; done
check "uninstaller removes the program folder" test ! -e "$dir"
check "uninstaller removes the Start-menu folder" test ! -e "$menu"
check "uninstaller keeps the data folder" test -d "$data"

echo "$failures failed"
[ $failures -eq 0 ]
