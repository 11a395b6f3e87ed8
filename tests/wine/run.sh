#!/usr/bin/env bash
# The emulator CTest runs Windows test programs with: wine64 in the build's
# own prefix, with its own HOME and virtual display.
set -eu
state=$1
shift
here=$(dirname "$0")
"$here/prefix.sh" "$state"
. "$here/env.sh"
quendo_wine_env "$state"
# Wine's helper processes can keep an inherited output pipe open for a second
# after the program ended, and CTest waits for the pipe: go through a file.
out=$(mktemp "${TMPDIR:-/tmp}/quendo-wine.XXXXXX")
trap 'rm -f "$out"' EXIT
set +e
# Now and then, on a loaded machine, Wine gives up before the program starts:
# a failure with no output at all (a test program always prints) means the
# test never ran, so it gets another start.
for attempt in 1 2 3; do
  "$WINE64" "$@" >"$out" 2>&1 </dev/null
  rc=$?
  [ "$rc" = 0 ] || [ -s "$out" ] && break
  echo "run.sh: the program did not start (exit $rc), attempt $attempt" >&2
done
cat "$out"
exit $rc
