#!/usr/bin/env bash
# Installs what is missing, builds both triplets and runs every test: first
# the x86_64 build under wine64, then the shipping 32-bit build under Wine's
# 32-bit loader (through qemu's i386 emulator, in a namespace of its own).
# Ends with CTest's summary of the 32-bit lane; fails if either lane failed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/setup-x86.sh
tools/build.sh x86
tools/build.sh x64
status=0
# One virtual display and one Wine session serve all tests of a lane: run them in turn.
(cd build/x64 && ctest --output-on-failure --timeout 600) || status=1
tests/wine/i386-namespace.sh ctest --test-dir build/x86 --output-on-failure --timeout 900 || status=1
exit $status
