#!/usr/bin/env bash
# Runs CI as on a new machine, timed: a Debian 12 made by debootstrap in
# ROOT, with this machine's package sources (deb only, as a new machine has
# them), a fresh clone of main, then `CI=true .ci/run` as root inside it.
# The new root is entered with pivot_root in a mount namespace of its own
# (not chroot: a chrooted process may not make the user namespace that the
# 32-bit lane's emulator is registered in), with /proc, /sys and /dev.
#   tools/fresh-ci.sh ROOT [BRANCH [COMMAND...]]
# ROOT is made when missing (or give a copy of an untouched debootstrap root);
# a new one for every timed run. BRANCH defaults to main; COMMAND (run in the
# clone) to .ci/run. Needs root and debootstrap. A developer's tool: CI
# itself never runs it.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
  root=$2
  shift 2
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mkdir -p "$root/.host"
  cd "$root"
  pivot_root . .host
  umount -l /.host
  rmdir /.host
  exec chroot . /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" CI=true \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
fi

root=${1:?usage: $0 ROOT [BRANCH [COMMAND...]]}
branch=${2:-main}
shift $(( $# < 2 ? $# : 2 ))
[ $# -gt 0 ] || set -- .ci/run
repo=$(cd "$(dirname "$0")/.." && git rev-parse --show-toplevel)
root=$(realpath -m "$root")

if [ ! -e "$root/etc/debian_version" ]; then
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources | head -n1)
  debootstrap bookworm "$root" "$mirror"
fi
# The sources of this machine, as a new one has them (no source packages),
# in place of debootstrap's one line.
if [ -f "$root/etc/apt/sources.list" ]; then
  rm -f "$root/etc/apt/sources.list"
  sed 's/^Types: .*/Types: deb/' /etc/apt/sources.list.d/debian.sources \
    >"$root/etc/apt/sources.list.d/debian.sources"
fi
mkdir -p "$root/root"
if [ ! -d "$root/root/quendo" ]; then
  git clone -q --no-hardlinks --branch "$branch" "$repo" "$root/root/quendo"
fi

echo "fresh-ci: $* in $root/root/quendo, started $(date -u +%T) UTC; load: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s)
set +e
unshare --mount --propagation private --fork "$0" --inside "$root" \
  /bin/bash -c 'cd /root/quendo && exec "$@"' fresh-ci "$@"
rc=$?
set -e
echo "fresh-ci: exit $rc after $(( $(date +%s) - start ))s, ended $(date -u +%T) UTC; load: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $rc
