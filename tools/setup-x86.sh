#!/usr/bin/env bash
# Prepares the test lane of the shipping 32-bit build on Debian 12 (as root,
# or through sudo): the i386 architecture with Wine's 32-bit loader, and
# qemu's i386 user-mode emulator, which runs 32-bit Linux code on this 64-bit
# kernel, built once from Debian's qemu source with our mends
# (tools/qemu-i386/*.patch) into $QUENDO_DEPS (default ~/.cache/quendo-deps).
# Changes nothing of how the machine runs 32-bit programs: the emulator is
# registered only inside the test run's own namespace
# (tests/wine/i386-namespace.sh).
# Safe to run again: only what is missing is done.
set -euo pipefail
cd "$(dirname "$0")/.."
HERE=$PWD

DEPS=${QUENDO_DEPS:-$HOME/.cache/quendo-deps}
QEMU_DIR=$DEPS/qemu-i386
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"; }

# wine32:i386 and what building the emulator needs, with the rest of the
# packages (one apt call), then the locale.
tools/setup.sh --x86 --no-deps

# The emulator is rebuilt when our mends change.
stamp=$(cat tools/qemu-i386/*.patch | sha256sum | cut -d' ' -f1)
if [ -x "$QEMU_DIR/qemu-i386" ] && [ "$(cat "$QEMU_DIR/.patches" 2>/dev/null)" = "$stamp" ]; then
  echo "setup-x86: emulator ready in $QEMU_DIR"
  exit 0
fi

SRC=$DEPS/src
mkdir -p "$SRC"
# One fetch at a time in the sources' folder (tools/build-deps.sh may run beside).
exec 9>"$SRC/.lock"
flock 9
if ! compgen -G "$SRC/qemu-*/" >/dev/null; then
  f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ] && ! grep -q '^Types:.*deb-src' "$f"; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    apt_get update -q
  fi
  (cd "$SRC" && apt-get source -q qemu) >&2
fi
flock -u 9
QEMU_SRC=$(compgen -G "$SRC/qemu-*/" | head -n1)

echo "setup-x86: building qemu-i386 from $QEMU_SRC"
work=$DEPS/build/qemu-i386
rm -rf "$work"
mkdir -p "$work"
# The fetched source stays as Debian ships it; the mends go into a copy.
cp -a "$QEMU_SRC" "$work/src"
for p in "$HERE"/tools/qemu-i386/*.patch; do
  patch -d "$work/src" -p1 --forward --quiet <"$p"
done
mkdir -p "$work/build"
(cd "$work/build" && "$work/src/configure" --target-list=i386-linux-user --static --disable-system \
  --disable-tools --disable-docs --disable-werror >"$work/configure.log" 2>&1) \
  || { tail -n 30 "$work/configure.log" >&2; exit 1; }
ninja -C "$work/build" -j "$(nproc)" qemu-i386 >"$work/build.log" 2>&1 \
  || { tail -n 30 "$work/build.log" >&2; exit 1; }
mkdir -p "$QEMU_DIR"
install -m 0755 "$work/build/qemu-i386" "$QEMU_DIR/qemu-i386"
echo "$stamp" >"$QEMU_DIR/.patches"
rm -rf "$work"
echo "setup-x86: emulator ready in $QEMU_DIR"
