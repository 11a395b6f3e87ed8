#!/usr/bin/env bash
# Runs a command in a private user and mount namespace whose kernel hands
# i386 Linux programs (Wine's 32-bit loader and all it starts) to qemu's
# user-mode emulator: the 32-bit test lane runs in it, e.g.
#   tests/wine/i386-namespace.sh ctest --test-dir build/x86 -R startup
# The machine's own binfmt_misc registration is never touched. The emulator
# comes from tools/setup-x86.sh.
set -eu
if [ "${1:-}" != --inside ]; then
  qemu=${QUENDO_QEMU_I386:-${QUENDO_DEPS:-$HOME/.cache/quendo-deps}/qemu-i386/qemu-i386}
  [ -x "$qemu" ] || { echo "i386-namespace: no emulator at $qemu (run tools/setup-x86.sh)" >&2; exit 1; }
  exec unshare --user --map-root-user --mount --fork --kill-child "$0" --inside "$qemu" "$@"
fi
qemu=$2
shift 2
mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
# i386 ELF executables and shared objects. F: the kernel opens the emulator
# now, so it works for every program of the namespace whatever its view of
# the file system.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":i386:M::$magic:$mask:$qemu:F" >/proc/sys/fs/binfmt_misc/register
exec "$@"
