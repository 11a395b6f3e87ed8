# Sourced by the Wine scripts: the environment of the build's own Wine.
# $1 of the caller: the state folder (<build>/wine) holding prefix, HOME,
# the virtual display number and the lock.
quendo_wine_env() {
  local state=$1
  export WINEPREFIX=$state/prefix
  export HOME=$state/home
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Our users run a Chinese system: code page 936, user locale 0x0804.
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  if [ -s "$state/display" ]; then
    export DISPLAY=$(cat "$state/display")
  fi
  # The loader of the build's programs: wine64, or for the 32-bit build
  # Wine's 32-bit loader (CTest sets it). The prefix is the same 64-bit kind
  # for both builds: its chores and Wine's own tools (wineboot, reg, taskkill)
  # run under wine64, natively, as they are 64-bit on 64-bit Windows.
  WINE64=${WINE64:-/usr/lib/wine/wine64}
  WINE_TOOLS=/usr/lib/wine/wine64
  WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver64}
  [ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
}
