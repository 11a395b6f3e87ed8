#!/usr/bin/env bash
# Installs what is missing, builds both triplets and runs every test: the
# x86_64 build under wine64, and the shipping 32-bit build under Wine's 32-bit
# loader (through qemu's i386 emulator, in a namespace of its own). Work that
# does not wait on other work runs at once: each triplet's libraries, the
# emulator and the builds; then the two lanes, each with its own prefix, Wine
# server and display. The x86_64 lane prints as it goes, the 32-bit lane's
# output follows it: the run ends with CTest's summary of the 32-bit lane and
# fails if either lane failed. QUENDO_LANES_IN_TURN=1 runs the lanes one
# after the other (a machine with one core, or a look at a lane's own times).
set -euo pipefail
cd "$(dirname "$0")/.."
logs=build/logs
mkdir -p "$logs"

# Every package of both lanes in one apt call, then the locale.
tools/setup.sh --x86 --no-deps

declare -A pid
failed=
# start NAME COMMAND...: runs it in the background, output in $logs/NAME.log.
start() { local name=$1; shift; "$@" >"$logs/$name.log" 2>&1 & pid[$name]=$!; }
# finish NAME: waits for it and shows its output; a failure is remembered.
finish() {
  local rc=0
  wait "${pid[$1]}" || rc=$?
  echo "== $1 (exit $rc, $SECONDS s into the run)"
  cat "$logs/$1.log"
  [ "$rc" = 0 ] || failed="$failed $1"
}

start emulator tools/setup-x86.sh
start deps-x64 env QUENDO_TRIPLETS=x86_64-w64-mingw32 tools/build-deps.sh
# The shipping build first: the x86_64 lane checks its program too.
start build-x86 sh -c 'QUENDO_TRIPLETS=i686-w64-mingw32 tools/build-deps.sh && tools/build.sh x86'
finish deps-x64
finish build-x86
[ -n "$failed" ] || start build-x64 tools/build.sh x64
[ -n "$failed" ] || finish build-x64
finish emulator
if [ -n "$failed" ]; then
  echo "test: failed:$failed" >&2
  exit 1
fi

# One virtual display and one Wine session serve all tests of a lane: a
# lane runs its tests in turn.
status=0
lane_x64() { (cd build/x64 && ctest --output-on-failure --timeout 600); }
lane_x86() { tests/wine/i386-namespace.sh ctest --test-dir build/x86 --output-on-failure --timeout 900; }
if [ "${QUENDO_LANES_IN_TURN:-0}" = 1 ]; then
  lane_x64 || status=1
  lane_x86 || status=1
  exit $status
fi
lane_x64 &
x64=$!
lane_x86 >"$logs/lane-x86.log" 2>&1 &
x86=$!
wait "$x64" || status=1
wait "$x86" || status=1
echo "== the 32-bit lane"
cat "$logs/lane-x86.log"
exit $status
