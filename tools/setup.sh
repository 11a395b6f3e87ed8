#!/usr/bin/env bash
# Installs what building and testing Quendo needs on Debian 12 (as root, or
# through sudo) in one apt call, generates the Chinese locale our users have
# once every package is in, and builds the third-party libraries once
# (tools/build-deps.sh). Safe to run again: only what is missing is done.
#   --x86      also what the 32-bit test lane needs (tools/setup-x86.sh)
#   --no-deps  packages and locale only: the caller builds the libraries
set -euo pipefail
cd "$(dirname "$0")/.."

x86=0 deps=1
for a in "$@"; do
  case "$a" in
    --x86) x86=1 ;;
    --no-deps) deps=0 ;;
    *) echo "usage: $0 [--x86] [--no-deps]" >&2; exit 2 ;;
  esac
done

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
  googletest libc6-dev
)
# The 32-bit lane: Wine's 32-bit loader, and what building the emulator needs.
X86_PACKAGES=(
  wine32:i386
  build-essential pkgconf meson flex bison libglib2.0-dev
)
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"; }

update=0
if [ "$x86" = 1 ]; then
  PACKAGES+=("${X86_PACKAGES[@]}")
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: adding the i386 architecture"
    $SUDO dpkg --add-architecture i386
    update=1
  fi
fi
# The libraries and the emulator are built from Debian's source packages:
# their entries go in before the one update.
f=/etc/apt/sources.list.d/debian.sources
if [ -f "$f" ] && ! grep -q '^Types:.*deb-src' "$f"; then
  $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
  update=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || update=1
[ "$update" = 0 ] || apt_get update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

# After the install: installing i386 packages upgrades the shared libc, whose
# set-up regenerates the locales from /etc/locale.gen and drops this one (Wine
# would fall back to code page 1252 and mangle every Chinese file name).
if [ ${#missing[@]} -gt 0 ] || ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  echo "setup: generating zh_CN.UTF-8"
  $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

[ "$deps" = 0 ] || tools/build-deps.sh
