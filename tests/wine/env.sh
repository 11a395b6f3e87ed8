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
  WINE64=${WINE64:-/usr/lib/wine/wine64}
  WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver64}
  [ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
}
