#!/usr/bin/env bash
# Installs what is missing, builds both triplets and runs every test (the
# x86_64 build under Wine). Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh x86
tools/build.sh x64
cd build/x64
# One virtual display and one Wine session serve all tests: run them in turn.
exec ctest --output-on-failure --timeout 600
