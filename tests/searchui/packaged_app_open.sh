#!/usr/bin/env bash
# Runs PackagedAppOpen.* from C:, with the launcher beside the test program,
# so that opening an app's row really starts runas.exe (which records its
# command line instead of opening anything).
set -u
. "$QUENDO_WINE_SCRIPTS/env.sh"
quendo_wine_env "$QUENDO_WINE_STATE"
dir=qapps-$$
install="$WINEPREFIX/drive_c/$dir"
trap 'rm -rf "$install"' EXIT
mkdir -p "$install"
cp "$QUENDO_BIN"/{searchui_test.exe,runas.exe,nicsnap.dll,sealkit.dll} "$install/"
"$WINE64" "C:\\$dir\\searchui_test.exe" --gtest_filter='PackagedAppOpen.*' </dev/null >"$install/out.txt" 2>&1
rc=$?
out=$(tr -d '\r' <"$install/out.txt")
echo "$out"
[ "$rc" = 0 ] || { echo "FAIL: exit $rc"; exit 1; }
echo "$out" | grep -q '^\[  PASSED  \] 1 test' || { echo "FAIL: the case did not run"; exit 1; }
echo PASS
