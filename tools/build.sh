#!/usr/bin/env bash
# Configures and builds one triplet into build/<x64|x86>.
#   tools/build.sh x64        the x86_64 build, which most tests run
#   tools/build.sh x86        the shipping 32-bit build, with the tests of its own lane
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-x64}
case "$arch" in
  x64) triplet=x86_64-w64-mingw32 ;;
  x86) triplet=i686-w64-mingw32 ;;
  *) echo "usage: $0 x64|x86" >&2; exit 2 ;;
esac
cmake -S . -B "build/$arch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-$triplet.cmake" -DQUENDO_TESTS=ON >/dev/null
cmake --build "build/$arch" -j "$(nproc)"
