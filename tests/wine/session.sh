#!/usr/bin/env bash
# start: a virtual display and a persistent Wine server for the whole test
# run (without it every test pays Wine's start-up of about 3 s).
# stop: ends both.
set -eu
action=$1
state=$2
here=$(dirname "$0")
mkdir -p "$state"

start_display() {
  if [ -s "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null; then return; fi
  rm -f "$state/display"
  exec 8>"$state/displayfd"
  setsid Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  echo $! >"$state/xvfb.pid"
  exec 8>&-
  for _ in $(seq 100); do
    [ -s "$state/displayfd" ] && break
    sleep 0.1
  done
  echo ":$(head -n1 "$state/displayfd" | tr -d '[:space:]')" >"$state/display"
}

case "$action" in
start)
  . "$here/env.sh"
  quendo_wine_env "$state"
  # Wine's 32-bit loader is an i386 Linux program: outside the namespace of
  # i386-namespace.sh the kernel refuses it, and every test would fail alike.
  if ! "$WINE64" --version >/dev/null 2>&1; then
    echo "session: $WINE64 does not run here; the 32-bit lane runs inside tests/wine/i386-namespace.sh" >&2
    exit 1
  fi
  # Display first: a prefix made with a display also builds Wine's font cache
  # (the CJK fonts take many seconds), which the first window would pay for.
  start_display
  "$here/prefix.sh" "$state"
  quendo_wine_env "$state"
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
  "$WINE_TOOLS" wineboot </dev/null >/dev/null 2>&1 || true
  ;;
stop)
  . "$here/env.sh"
  quendo_wine_env "$state"
  "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
  if [ -s "$state/xvfb.pid" ]; then kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true; fi
  rm -f "$state/xvfb.pid" "$state/display"
  ;;
esac
