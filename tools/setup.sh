#!/usr/bin/env bash
# Installs what building and testing Quendo needs on Debian 12 (as root, or
# through sudo), generates the Chinese locale our users have, and builds the
# third-party libraries once (tools/build-deps.sh). Safe to run again: only
# what is missing is done.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

PACKAGES=(
  cmake ninja-build make gcc tcl dpkg-dev git python3 python3-pyftpdlib
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix binutils-mingw-w64 mingw-w64-tools
  libz-mingw-w64-dev
  wine64 xvfb xdotool x11-utils imagemagick locales fonts-noto-cjk nsis unicode-data
  xserver-xorg-core xserver-xorg-video-dummy
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  echo "setup: generating zh_CN.UTF-8"
  $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# build-deps.sh may need deb-src entries, which it adds itself.
if [ -n "$SUDO" ]; then $SUDO env HOME="$HOME" QUENDO_DEPS="${QUENDO_DEPS:-}" tools/build-deps.sh
else tools/build-deps.sh; fi
