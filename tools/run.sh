#!/usr/bin/env bash
# Installs what is missing, builds, and runs quendo.exe under Wine in the
# build's own prefix (never ~/.wine). Uses $DISPLAY when there is one, else a
# virtual display whose screen you can look at with
#   import -display <display> -window root shot.png
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh x64
state=$PWD/build/x64/wine-run
scripts=$PWD/tests/wine
mkdir -p "$state"
if [ -n "${DISPLAY:-}" ]; then
  echo "$DISPLAY" >"$state/display"
else
  rm -f "$state/display"
  exec 8>"$state/displayfd"
  Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  xvfb=$!
  exec 8>&-
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -s "$state/displayfd" ] && break; sleep 0.1; done
  echo ":$(head -n1 "$state/displayfd" | tr -d '[:space:]')" >"$state/display"
  echo "quendo runs on the virtual display $(cat "$state/display"); to see it:"
  echo "  import -display $(cat "$state/display") -window root shot.png"
fi
"$scripts/prefix.sh" "$state"
. "$scripts/env.sh"
quendo_wine_env "$state"
# Installed on C: as a user would have it: the program finds its skin and
# launcher beside itself only on a Windows drive.
dest="$WINEPREFIX/drive_c/Program Files/Quendo"
mkdir -p "$dest"
cp build/x64/bin/{quendo.exe,nicsnap.dll,sealkit.dll,faultpost.exe,runas.exe} "$dest/"
rm -rf "$dest/skin" && cp -r build/x64/bin/skin "$dest/skin"
echo "quendo.exe is running (Alt+X shows and hides it; close it from its tray menu or with Ctrl+C here)"
"$WINE64" "C:\\Program Files\\Quendo\\quendo.exe"
