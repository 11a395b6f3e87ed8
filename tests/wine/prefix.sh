#!/usr/bin/env bash
# Creates the build's Wine prefix once: Windows 10, its own HOME with a
# recycle bin, no crash dialog, no menu entries on the host, and no Z: drive (the host's whole file system,
# which an index of fixed drives must never walk).
set -eu
state=$1
. "$(dirname "$0")/env.sh"
quendo_wine_env "$state"
# Wine keeps the recycle bin in "$HOME/.local/share/Trash" and makes only the
# last two folders itself: without this one there is no bin, as on a drive
# whose bin is turned off.
mkdir -p "$HOME/.local/share"
[ -f "$WINEPREFIX/.quendo-ready" ] && exit 0
mkdir -p "$state"
exec 9>"$state/.prefix-lock"
flock 9
[ -f "$WINEPREFIX/.quendo-ready" ] && exit 0
rm -rf "$WINEPREFIX"
"$WINE_TOOLS" wineboot --init </dev/null >/dev/null 2>&1
"$WINE_TOOLS" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
# Windows 10, as most users have it; Wine's own default here is Windows 7,
# which tests/program/windows7_e2e.sh sets in a copy of its own.
"$WINE_TOOLS" reg add 'HKCU\Software\Wine' /v Version /d win10 /f </dev/null >/dev/null 2>&1
rm -f "$WINEPREFIX/dosdevices/z:"
# The registry reaches its files only when the server ends.
"$WINESERVER" -w
touch "$WINEPREFIX/.quendo-ready"
