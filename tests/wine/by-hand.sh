#!/usr/bin/env bash
# Runs an end-to-end script of tests/ by hand, in a build's own Wine session
# as CTest runs it, with the script's own arguments: the checks too long for
# every CI run, e.g. the index's change handling twenty times over:
#   tests/wine/by-hand.sh build/x64 tests/fileindex/change_e2e.sh 20
# The 32-bit build's scripts run inside the emulator's namespace:
#   tests/wine/i386-namespace.sh tests/wine/by-hand.sh build/x86 tests/fileindex/change_e2e.sh 20
set -eu
build=$(cd "${1:?usage: $0 <build folder> <script> [arguments...]}" && pwd)
script=${2:?usage: $0 <build folder> <script> [arguments...]}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if grep -q '^CMAKE_TOOLCHAIN_FILE:.*i686' "$build/CMakeCache.txt"; then
  export WINE64=/usr/lib/wine/wine QUENDO_BITS=32
else
  export WINE64=/usr/lib/wine/wine64 QUENDO_BITS=64
fi
export QUENDO_WINE_STATE=$build/wine QUENDO_WINE_SCRIPTS=$here QUENDO_BIN=$build/bin
"$here/session.sh" start "$QUENDO_WINE_STATE"
trap '"$here/session.sh" stop "$QUENDO_WINE_STATE"' EXIT
bash "$script" "$@"
