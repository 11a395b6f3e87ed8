#!/usr/bin/env bash
# Scan benchmark: the whole scanning pass of a synthetic volume, as the
# program does it and the earlier way (--whole-lists), side by side for each
# number of files, each run in a process of its own so that each peak working
# set is its own. The machine's load is printed before every pair, since the
# figures depend on it.
#   tests/fileindex/schedule/scan_bench.sh <build folder> [files ...]   (default 1000000 3000000)
set -u
build=$(cd "$1" && pwd)
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000000 3000000)
here=$(cd "$(dirname "$0")" && pwd)
state=$build/wine
"$here/../../wine/session.sh" start "$state"
. "$here/../../wine/env.sh"
quendo_wine_env "$state"
for files in "${counts[@]}"; do
  echo "== $files files; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$WINE64" "$build/bin/scan_bench.exe" "$files" </dev/null | tr -d '\r'
  "$WINE64" "$build/bin/scan_bench.exe" "$files" --whole-lists </dev/null | tr -d '\r'
done
