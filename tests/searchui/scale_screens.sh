#!/usr/bin/env bash
# Screenshots of the search box with results and of the options dialog at
# the display scales our users run (96, 120, 144 and 192 dpi: LogPixels of
# the prefix, read by Wine at the start of its server). Writes
# box-<dpi>.png, options-<dpi>.png and more-<dpi>.png (the "更多设置" dialog) into the output folder and puts the
# prefix back at 96 dpi.
#   tests/searchui/scale_screens.sh <build folder> <output folder>
set -u
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
state=$build/wine
"$here/../wine/session.sh" start "$state"
. "$here/../wine/env.sh"
quendo_wine_env "$state"
bin=$build/bin
winctl() { "$WINE64" "$bin/winctl.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

dir=qscale-$$
install="$WINEPREFIX/drive_c/$dir"
data="$WINEPREFIX/drive_c/users/$(whoami)/quendo"
mkdir -p "$install/docs"
cp -r "$bin"/{quendo.exe,runas.exe,nicsnap.dll,sealkit.dll,skin} "$install/"
docs=()
for n in 季度报告 Report-2026 report-summary-final 年度报告report; do
  echo "$n" >"$install/docs/$n.txt"
  docs+=("C:\\$dir\\docs\\$n.txt")
done

set_dpi() {
  "$WINESERVER" -k 2>/dev/null; "$WINESERVER" -w 2>/dev/null
  "$WINE_TOOLS" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  "$WINESERVER" -w 2>/dev/null
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
}
crop() {  # file left top right bottom
  import -window root -crop "$(( $4 - $2 ))x$(( $5 - $3 ))+$2+$3" "$1"
}

for dpi in 96 120 144 192; do
  set_dpi "$dpi"
  rm -rf "$data" && mkdir -p "$data"
  python3 "$here/index_rows.py" add "$data/document_diagnose.index" "${docs[@]}"
  # The "更多设置" dialog lists a left-out folder, a left-out name and two
  # hidden entries.
  printf 'C:\\%s\\docs\\旧版季度报告.txt\nC:\\%s\\docs\\report-draft.txt\n' "$dir" "$dir" >"$data/hidden.txt"
  printf '[participation]\r\nreporterip=127.0.0.1:9\r\nSearchType=document\r\nHideMainDlgAfterRunPrg=0\r\nlast_scan_timestamp=%s\r\nexclude_folders=node_modules|C:\\%s\\archive\r\n' \
    "$(date +%s)" "$dir" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$data/quendo.ini"
  "$WINE64" "C:\\$dir\\quendo.exe" >/dev/null 2>&1 &
  pid=$!
  winctl find quendo 60000 || { echo "no window at $dpi dpi"; kill "$pid"; continue; }
  sleep 2
  # Low enough that the options dialog, centred on the box, fits above it.
  winctl move quendo 0 300
  winctl settext quendo 1010 report
  sleep 2
  read -r l t r _ <<<"$(winctl rect quendo)"
  read -r _ _ _ pb <<<"$(winctl ownedrect quendo '#32770')"
  crop "$out/box-$dpi.png" "$l" "$t" "$r" "${pb:-$((t + 200))}"
  # The options button: 63 pixels (at 96 dpi) in from the right, 4 down.
  xdotool mousemove $(( r - 63 * dpi / 96 + 5 * dpi / 96 )) $(( t + 9 * dpi / 96 )) click 1
  sleep 2
  # The options dialog's caption is one space.
  if read -r ol ot or ob <<<"$(winctl rect ' ')" && [ -n "$ob" ]; then
    crop "$out/options-$dpi.png" "$ol" "$ot" "$or" "$ob"
    # "更多设置": WM_COMMAND with the button's id.
    winctl post ' ' 273 1048 0
    if winctl find 更多设置 5000 && read -r ml mt mr mb <<<"$(winctl rect 更多设置)" && [ -n "$mb" ]; then
      sleep 1
      crop "$out/more-$dpi.png" "$ml" "$mt" "$mr" "$mb"
      winctl close 更多设置
      sleep 1
    else
      echo "no 更多设置 dialog at $dpi dpi"
    fi
    winctl close ' '
  else
    echo "no options dialog at $dpi dpi"
  fi
  sleep 1
  winctl close quendo
  sleep 1
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
set_dpi 96
rm -rf "$install"
ls -l "$out"
